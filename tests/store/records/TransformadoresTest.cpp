/*
 * Feeds the value transformers and the currency formatter values at and around their limits, and
 * checks the colours, texts, numbers and images that come back. Most tests make the transformer
 * directly; the thumbnail test uses the Registros fixture to reach the app's own placeholder
 * image. The currency tests depend on the default locale of the process, so each sets a Locale
 * before it makes the transformer or formatter.
 */
#include "Registros.h"

#include "format/KRMColorLabelAlertaEsNilTrf.h"
#include "format/KRMColorLabelAlertaEsTrueTrf.h"
#include "format/KRMColorLabelAlertaNoEsMayorACeroTrf.h"
#include "format/KRMColorLabelAlertaNoEsMayorAMenosUnoTrf.h"
#include "format/KRMColoresLabel.h"
#include "format/KRMEsMayorACeroTrf.h"
#include "format/KRMFormatoMoneda.h"
#include "format/KRMTransformadorMiniatura.h"
#include "format/KRMTransformadorMoneda.h"

#include "kit/data/Decimal.h"

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <memory>

using records_tests::Registros;

namespace {

// The user's locale for one test.
struct Locale {
    // QLocale::setDefault acts on the whole process. The destructor goes back to the C locale and
    // not to the one before, so an inner Locale would not restore an outer one.
    explicit Locale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~Locale() { QLocale::setDefault(QLocale::c()); }
};

// The limit of 0.0001 is itself still red, while 0.00011 is not; for the other numeric transformer
// -1 is red and -0.9 is not. Both turn red for null and for text, and the first also for NaN, so a
// value that cannot be compared raises the alert. An empty string is not a null, so esNil leaves
// it in the secondary colour.
TEST(ColorTransformers, TurnRedExactlyAtTheirBoundaries) {
    const KRMColorLabelAlertaEsTrueTrf esTrue;
    const KRMColorLabelAlertaEsNilTrf esNil;
    const KRMColorLabelAlertaNoEsMayorACeroTrf noMayorACero;
    const KRMColorLabelAlertaNoEsMayorAMenosUnoTrf noMayorAMenosUno;
    struct Caso {
        // Held by base class pointer so that one loop can run the four classes.
        const kit::ValueTransformer* transformador;
        QVariant valor;
        bool rojo;
    };
    // Text that looks like a number, to show that it is not read as 5: the numeric transformers
    // still turn red and esTrue does not.
    const QString texto = QStringLiteral("5");
    const Caso casos[] = {
        {&esTrue, 1, true},
        {&esTrue, true, true},
        {&esTrue, 0, false},
        {&esTrue, texto, false},
        {&esTrue, QVariant(), false},
        {&esNil, QVariant(), true},
        {&esNil, QString(""), false},
        {&esNil, 0, false},
        {&noMayorACero, 0.0001, true},
        {&noMayorACero, 0.00011, false},
        {&noMayorACero, 0, true},
        {&noMayorACero, -4.0, true},
        {&noMayorACero, std::nan(""), true},
        {&noMayorACero, texto, true},
        {&noMayorACero, QVariant(), true},
        {&noMayorACero, QVariant::fromValue(kit::data::Decimal::fromString("0.5")), false},
        {&noMayorAMenosUno, 0, false},
        {&noMayorAMenosUno, -0.9, false},
        {&noMayorAMenosUno, -1, true},
        {&noMayorAMenosUno, qint64(-999999), true},
        {&noMayorAMenosUno, QVariant(), true},
        {&noMayorAMenosUno, texto, true},
    };
    for (const Caso& caso : casos) {
        // typeName() gives a null pointer for an invalid QVariant, and std::string must not be
        // built from one.
        SCOPED_TRACE(std::string(caso.valor.typeName() ? caso.valor.typeName() : "absent") + " " +
                     caso.valor.toString().toStdString());
        const QColor color = caso.transformador->transformedValue(caso.valor).value<QColor>();
        EXPECT_EQ(color, caso.rojo ? KRMColoresLabel::alerta() : KRMColoresLabel::secundario());
    }
}

// The threshold itself is not above the threshold, so 0.0001 gives false.
TEST(EsMayorACero, IsTrueOnlyAboveTheThreshold) {
    const KRMEsMayorACeroTrf transformador;
    EXPECT_FALSE(transformador.transformedValue(0.0001).toBool());
    EXPECT_TRUE(transformador.transformedValue(0.0002).toBool());
    EXPECT_FALSE(transformador.transformedValue(QVariant()).toBool());
    // A null QVariant also reads as false through toBool(), so the type is checked to prove that a
    // real bool comes back.
    EXPECT_EQ(transformador.transformedValue(QVariant()).typeId(), QMetaType::Bool);
}

// A tie goes to the even cent: 12.345 becomes 12.34, where rounding half up would give 12.35, and
// 1234.565 becomes 1234.56 for the same reason.
TEST(TransformadorMoneda, ShowsCurrencyInTheUsersLocaleRoundedHalfToEven) {
    {
        Locale locale("en_US");
        const KRMTransformadorMoneda transformador;
        EXPECT_EQ(transformador.transformedValue(12.345).toString(), QStringLiteral("$12.34"));
        EXPECT_EQ(transformador.transformedValue(150000.01).toString(), QStringLiteral("$150,000.01"));
        const QVariant vacio = transformador.transformedValue(QVariant());
        // Null gives a valid, empty text and not an invalid QVariant; text input is not parsed and
        // comes out empty as well.
        EXPECT_TRUE(vacio.isValid());
        EXPECT_EQ(vacio.toString(), QString());
        EXPECT_EQ(transformador.transformedValue(QStringLiteral("12")).toString(), QString());
    }
    Locale locale("de_DE");
    const KRMTransformadorMoneda transformador;
    const QString aleman = transformador.transformedValue(1234.565).toString();
    // Only the digits and the presence of the euro sign are checked, which leaves the spacing
    // between them open.
    EXPECT_TRUE(aleman.startsWith(QStringLiteral("1.234,56"))) << qPrintable(aleman);
    EXPECT_TRUE(aleman.contains(QStringLiteral("€"))) << qPrintable(aleman);
}

// The same amount is accepted plain or with the currency sign and grouping of the locale. A number
// followed by a word is refused whole, so "12 dollars" does not give 12.
TEST(FormatoMoneda, TakesPlainNumbersAndItsOwnTextAndRefusesLetters) {
    struct Caso {
        const char* locale;
        QString texto;
        std::optional<double> valor;
    };
    const Caso casos[] = {
        {"en_US", QStringLiteral("1234.5"), 1234.5},
        {"en_US", QStringLiteral("$1,234.50"), 1234.5},
        {"en_US", QStringLiteral("12.345"), 12.34}, // taken as currency, so to the even cent
        {"en_US", QStringLiteral("-7"), -7},
        {"en_US", QStringLiteral("seven"), std::nullopt},
        {"en_US", QStringLiteral("12 dollars"), std::nullopt},
        {"de_DE", QStringLiteral("1234,5"), 1234.5},
        {"de_DE", QStringLiteral("1.234,50\u00A0€"), 1234.5},
        {"de_DE", QStringLiteral("abc"), std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.locale) + " " + caso.texto.toStdString());
        Locale locale(caso.locale);
        const KRMFormatoMoneda formato;
        QVariant valor;
        QString error;
        const bool ok = formato.getObjectValue(&valor, caso.texto, &error);
        ASSERT_EQ(ok, caso.valor.has_value());
        // A refused text must leave valor reading as 0, and the error text must be filled exactly
        // when the call fails.
        EXPECT_DOUBLE_EQ(valor.toDouble(), caso.valor.value_or(0.0));
        EXPECT_EQ(error.isEmpty(), ok);
    }
}

using TransformadorMiniatura = Registros;

TEST_F(TransformadorMiniatura, AnswersTheImageAtTheUrlOrAFreshPlaceholder) {
    const KRMTransformadorMiniatura transformador;
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("krm 1 low.jpg"));
    // An odd size, so that the real photo cannot be mistaken for the 100 by 100 placeholder.
    QImage foto(37, 21, QImage::Format_RGB32);
    foto.fill(QColor(200, 30, 30));
    ASSERT_TRUE(foto.save(ruta, "JPEG", 95));

    const QImage leida = transformador.transformedValue(QUrl::fromLocalFile(ruta)).value<QImage>();
    ASSERT_EQ(leida.size(), QSize(37, 21));
    const QColor centro = leida.pixelColor(18, 10);
    // JPEG is lossy, so the colour comes back only roughly; 8 levels either way are allowed.
    EXPECT_NEAR(centro.red(), 200, 8);
    EXPECT_NEAR(centro.green(), 30, 8);

    // Remembered to prove at the end that making the small placeholders did not resize the app's
    // own image.
    const QSize original = app.imagenNoFoto().size();
    // A missing file, a null and a value that is not a URL must each lead to the placeholder.
    for (const QVariant& valor :
         {QVariant(QUrl::fromLocalFile(carpeta.filePath(QStringLiteral("falta.jpg")))), QVariant(),
          QVariant(QStringLiteral("texto"))}) {
        const QImage placeholder = transformador.transformedValue(valor).value<QImage>();
        EXPECT_EQ(placeholder.size(), QSize(100, 100));
    }
    EXPECT_EQ(app.imagenNoFoto().size(), original);
}

// The classes are looked up by text, so the compiler would not notice a name that is missing from
// the registry or spelt differently there.
TEST_F(TransformadorMiniatura, EveryTransformerIsRegisteredByItsClassName) {
    for (const char* nombre :
         {"KRMColorLabelAlertaEsTrueTrf", "KRMColorLabelAlertaEsNilTrf",
          "KRMColorLabelAlertaNoEsMayorACeroTrf", "KRMColorLabelAlertaNoEsMayorAMenosUnoTrf",
          "KRMEsMayorACeroTrf", "KRMTransformadorMoneda", "KRMTransformadorMiniatura"})
        EXPECT_NE(kit::ValueTransformer::valueTransformerForName(QString::fromLatin1(nombre)), nullptr)
            << nombre;
}

} // namespace
