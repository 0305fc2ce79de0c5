/*
 * Tests the pieces the photo editor is built from: reading numbers out of typed text, a slider
 * with fractional values, the linked size fields, the save panel's format options and the export
 * scaler. The number reading comes first because the size fields depend on the same tolerance for
 * trailing text. Only the size field test opens the editor through the fixture; the others build
 * their objects alone. Most cases sit in tables whose expected values show the rule being kept.
 */
#include "Editor.h"

#include "kit/image/Resampling.h"
#include "kit/ui/ImageSaveOptions.h"
#include "kit/ui/TextNumbers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QSignalSpy>

#include <cmath>

using namespace editor_tests;

namespace {

using ControlesTest = Editor;

// One text with its two readings, which can differ by more than a dropped fraction.
struct CasoDeNumero {
    const char* texto;
    float flotante;
    int entero;
};

// The integer reading stops at the first character that is not a digit, so "1.5e2 px" is 150 as a
// float but 1 as an integer. An exponent without digits is left out, making "1e" 1. Text without a
// leading number gives 0, and integers out of range stop at INT_MAX or INT_MIN.
const CasoDeNumero kNumeros[] = {
    {"12", 12, 12},
    {"12abc", 12, 12},
    {"abc", 0, 0},
    {"", 0, 0},
    {"  -3.5px", -3.5f, -3},
    {"+.5", 0.5f, 0},
    {"1.5e2 px", 150, 1},
    {"1e", 1, 1},
    {"7.", 7, 7},
    {".", 0, 0},
    {"-", 0, 0},
    {"99999999999", 99999999999.0f, INT_MAX},
    {"-99999999999", -99999999999.0f, INT_MIN},
};

TEST(TextNumbers, ReadTheLeadingNumberAsThePlatformDoes) {
    for (const CasoDeNumero& c : kNumeros) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(kit::ui::floatValue(QString::fromLatin1(c.texto)), c.flotante);
        EXPECT_EQ(kit::ui::intValue(QString::fromLatin1(c.texto)), c.entero);
    }
    // 1e40 is beyond a float, whose limit is about 3.4e38, and 1e999 is beyond a double too; both
    // become infinite. The word "inf" is not taken as a number.
    EXPECT_TRUE(std::isinf(kit::ui::floatValue(QStringLiteral("1e40"))));
    EXPECT_TRUE(std::isinf(*kit::ui::leadingNumber(QStringLiteral("-1e999"))));
    EXPECT_FALSE(kit::ui::leadingNumber(QStringLiteral("inf")).has_value());
}

TEST(FloatSlider, KeepsTheValueSetAndReportsOnlyMoves) {
    kit::ui::FloatSlider slider;
    slider.setFloatMinimum(0.25);
    slider.setFloatMaximum(4);
    QSignalSpy movido(&slider, &kit::ui::FloatSlider::floatValueMoved);
    slider.setFloatValue(1);
    EXPECT_EQ(slider.floatValue(), 1.0);
    // The exact value must come back, not the nearest position of the knob.
    slider.setFloatValue(1.2345678);
    EXPECT_EQ(slider.floatValue(), 1.2345678);
    slider.setFloatValue(9);
    EXPECT_EQ(slider.floatValue(), 4.0);
    // NaN is ignored and the clamped 4.0 from the step before remains.
    slider.setFloatValue(std::nan(""));
    EXPECT_EQ(slider.floatValue(), 4.0);
    // None of the calls from code emitted the signal, so a handler of it may set the value without
    // being called again.
    EXPECT_EQ(movido.count(), 0);

    // The integer position maps linearly onto the float range: 0.25 + 0.2 × (4 - 0.25) = 1.0.
    slider.setValue(200); // the knob moved to a fifth of the way
    ASSERT_EQ(movido.count(), 1);
    EXPECT_DOUBLE_EQ(slider.floatValue(), 1.0);
    slider.setValue(slider.maximum());
    EXPECT_EQ(slider.floatValue(), 4.0);
}

// The typed field keeps its text and the other two are derived from the number in it. For a height
// of 1000, the width is 1000 × 1200 / 900 = 1333.33, shown as 1333, and the percentage is 1000 /
// 900 × 100 = 111.1111.
struct CasoDeEnlace {
    const char* campo;
    const char* texto;
    QStringList talle; // width, height, percent
};

// On a 1200 × 900 working image.
const CasoDeEnlace kEnlaces[] = {
    {"anchoTxt", "600", {"600", "450", "50"}},
    {"altoTxt", "1000", {"1333", "1000", "111.1111"}},
    {"porcentajeTalleTxt", "33", {"396", "297", "33"}},
    {"altoTxt", "1", {"1", "1", "0.1111111"}},
    {"anchoTxt", "12abc", {"12abc", "9", "1"}},
    {"anchoTxt", "abc", {"abc", "0", "0"}},
    {"porcentajeTalleTxt", "-50", {"-600", "-450", "-50"}},
    // Sizes no whole number holds leave the fields as the keystroke before set them (typed values are
    // read in single precision: 999999999 is 1e9).
    {"porcentajeTalleTxt", "1e40", {"120000", "90000", "1e40"}},
    {"anchoTxt", "9999999999", {"9999999999", "750000000", "8.333333e+08"}},
};

TEST_F(ControlesTest, TheSizeFieldsFollowEachOther) {
    abrir();
    for (const CasoDeEnlace& c : kEnlaces) {
        SCOPED_TRACE(c.texto);
        // Typing goes key by key, which decides the oversized rows. "1e4" percent gives 120000 ×
        // 90000, and the final 0 makes a size that does not fit, so those stay. For ten nines, the
        // height stays at 1e9 × 0.75 from the ninth digit, while the percentage follows the tenth:
        // 1e10 / 1200 × 100 = 8.333333e+08.
        escribir(c.campo, QLatin1String(c.texto));
        EXPECT_EQ(talle(), c.talle);
    }
}

TEST(ImageSaveOptions, TheFileNameFollowsTheFormat) {
    QFileDialog panel;
    // Qt's own dialog has a grid layout made of widgets, to which the options can be added.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    auto* opciones = new kit::ui::ImageSaveOptions;
    auto* rejilla = qobject_cast<QGridLayout*>(panel.layout());
    ASSERT_NE(rejilla, nullptr);
    // Adding to the layout makes the dialog the parent and owner of the options. It takes a new
    // last row across all columns.
    rejilla->addWidget(opciones, rejilla->rowCount(), 0, 1, rejilla->columnCount());
    panel.selectFile(QStringLiteral("Retrato.jpg"));

    // Starts with png because the selected name already ends in .jpg, so each step has to change
    // it. The last pair shows that the suffix is not always the type's name.
    const std::pair<const char*, const char*> formatos[] = {
        {"png", "Retrato.png"}, {"tiff", "Retrato.tiff"}, {"bmp", "Retrato.bmp"}, {"jpeg", "Retrato.jpg"}};
    for (const auto& [formato, nombre] : formatos) {
        opciones->setImageUTType(formato);
        EXPECT_EQ(opciones->imageUTType(), QByteArray(formato));
        ASSERT_FALSE(panel.selectedFiles().isEmpty());
        EXPECT_TRUE(panel.selectedFiles().first().endsWith(QLatin1String(nombre)))
            << qPrintable(panel.selectedFiles().first());
        EXPECT_EQ(panel.defaultSuffix(), QString::fromLatin1(nombre).section(u'.', 1));
    }

    // What the writer receives.
    opciones->setImageUTType("jpeg");
    opciones->setQuality(0.35);
    EXPECT_EQ(opciones->imageProperties().quality, 0.35);
    // Settings of the other format are marked as unset by negative values: compression under jpeg,
    // quality under tiff.
    EXPECT_EQ(opciones->imageProperties().compression, -1);
    opciones->setImageUTType("tiff");
    opciones->setLzw(true);
    EXPECT_EQ(opciones->imageProperties().compression, 1);
    EXPECT_LT(opciones->imageProperties().quality, 0);
}

} // namespace

namespace {

// An export large enough to be scaled in parallel bands of rows: the rows come out as the columns
// do (scaling the transposed picture gives the transposed result), so no band joins with a seam.
TEST(ExportScaling, BandsJoinWithoutASeam) {
    // The three channels vary differently along x and y, so rows that were shifted or blended
    // wrongly at a join would change the result.
    QImage foto(2400, 2400, QImage::Format_RGB32);
    for (int y = 0; y < foto.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x)
            fila[x] = qRgb((x * 7 + y * 3) % 256, (x ^ y) % 256, (y * 5) % 256);
    }
    // Swaps the axes: with these coefficients x' = y and y' = x. Applying it twice restores the
    // picture.
    const QTransform transponer(0, 1, 1, 0, 0, 0);
    const QImage transpuesta = foto.transformed(transponer);
    // Covers an exact halving, an enlargement and a reduction by an uneven factor.
    for (const int lado : {1200, 3000, 777}) {
        SCOPED_TRACE(lado);
        const QImage escalada = kit::image::scaledLanczos(foto, {lado, lado});
        // Here the source's columns are scaled as rows, so a seam between bands would run
        // vertically after transposing back and not coincide with one in the direct result.
        const QImage espejo = kit::image::scaledLanczos(transpuesta, {lado, lado}).transformed(transponer);
        ASSERT_EQ(escalada.size(), QSize(lado, lado));
        ASSERT_EQ(espejo.size(), QSize(lado, lado));
        // Keeps the largest difference of a single channel over the whole picture; one level is
        // allowed for rounding.
        int peor = 0;
        for (int y = 0; y < lado; ++y)
            for (int x = 0; x < lado; ++x) {
                const QRgb a = escalada.pixel(x, y);
                const QRgb b = espejo.pixel(x, y);
                peor = std::max({peor, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(peor, 1);
    }
}

} // namespace
