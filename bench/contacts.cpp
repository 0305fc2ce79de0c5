// The contacts section with the 5,000 contacts of the studio benchmark: one keystroke of search
// (the list filtered on thirteen keys, the table following), against a plain loop of
// QString::contains over the same thirteen texts of every contact read from the records.
// Target: a ratio of at most 3.
// The CV of a contact with 200 exhibitions and 100 prizes, printed to PDF and written as a
// document, each against a bare QTextDocument of the same text printed by QPdfWriter or written
// as HTML in the same run. Target: ratios of at most 1.5.

#include "support/LaunchedStudio.h"
#include "support/PrintedReport.h"
#include "support/StudioStore.h"

#include "VCtr/KRMContactosVCtr.h"
#include "reports/KRMEditorialCurriculum.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"
#include "kit/text/PrintOperation.h"
#include "kit/text/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An odd number of rounds leaves a true middle value for median(): with 15 sorted times it takes
// index 7, with seven below and seven above.
constexpr int kRounds = 15;
const char* const kKeys[] = {"pais",        "email",          "postal",      "telefono", "ciudad",
                             "estado",      "nombreCompleto", "fax",         "calle",    "empresaNombre",
                             "nombreMedio", "webpage",        "nacionalidad"};

// Takes the vector by value, so sorting leaves the caller's rounds in the order they were
// measured. It needs at least one value, since an empty vector has no element at index 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Stops at the first key that matches, so a contact counts once however many of its texts hold the
// search. A contact without a match costs all thirteen reads and comparisons. An empty text would
// match every contact, but the callers start at one letter.
int plainSearch(const kit::data::ObjectList& contacts, const QString& text) {
    int found = 0;
    for (const kit::data::Object* contact : contacts)
        for (const char* key : kKeys)
            if (contact->value(QLatin1String(key)).toString().contains(text, Qt::CaseInsensitive)) {
                ++found;
                break;
            }
    return found;
}

// The map hands its values over sorted by key, not in the order written at the call, so no value
// may depend on another being set before it.
kit::data::Object* insert(kit::data::Context& context, const char* entity, const QVariantMap& values) {
    kit::data::Object* record = context.insertNewObject(QLatin1String(entity));
    for (auto it = values.begin(); it != values.end(); ++it)
        record->setValue(it.key(), it.value());
    return record;
}

// Wraps a record pointer so that a relation can stand in the same QVariantMap as plain values. The
// variant holds only the pointer and does not own the record.
QVariant object(kit::data::Object* record) {
    return QVariant::fromValue<kit::data::Object*>(record);
}

void printPlainText(const QString& text, const QFont& font, const QString& path) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    bench_support::printBare(document, path);
}

// Builds report, view and operation anew on each call, so a timed call includes composing the
// text. The operation is declared after the view it is given, and so is destroyed before it.
void printCv(KRMContrladorMatrizConFotos* contacts, KRMContrladorMatrizConFotos* press, const QString& path) {
    auto cv = std::make_shared<KRMEditorialCurriculum>(contacts, press);
    QOREditorialVista view(cv);
    cv->componer();
    std::unique_ptr<kit::text::PrintOperation> operation = cv->operacionImpresion(&view);
    operation->setShowsPrintPanel(false);
    operation->setOutputFile(path);
    if (!operation->runOperation()) {
        std::fprintf(stderr, "the CV could not be printed\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Declared first, hence destroyed last: the folder is removed only after the studio and the
    // application are gone.
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;
    kit::data::Context& context = *studio.delegado().managedObjectContext();
    bench_support::fillStudio(context, 1000, true, 100);

    // Search: a text of a few letters typed into the field, timed per keystroke.
    KRMContactosVCtr section(studio.delegado());
    section.view()->resize(1100, 700);
    section.view()->show();
    QLineEdit* field = section.view()->findChild<QLineEdit*>(QStringLiteral("contactosSF"));
    // Read while the search field is still untouched, so the plain loop goes over the unfiltered
    // contacts in every round.
    const kit::data::ObjectList contacts = section.matrizContactos->arrangedObjects();
    const QString typed = QStringLiteral("re 12");
    std::vector<double> ours, plain;
    int listed = 0, counted = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Emptied before the clock starts, so the first letter of each round is not typed over the
        // previous round's full search.
        field->clear();
        QElapsedTimer clock;
        clock.start();
        // Sets the growing prefixes "r", "re", "re ", "re 1" and "re 12", five changes of the
        // field in all.
        for (qsizetype n = 1; n <= typed.size(); ++n)
            field->setText(typed.left(n));
        // Nanoseconds become milliseconds, then a share per keystroke: 50,000,000 ns are 50 ms, or
        // 10 ms for each of the five.
        ours.push_back(double(clock.nsecsElapsed()) / 1e6 / double(typed.size()));
        listed = int(section.matrizContactos->arrangedObjects().size());
        clock.restart();
        // Each pass overwrites the count, so what remains belongs to the full text, as does the
        // listed number it is printed beside.
        for (qsizetype n = 1; n <= typed.size(); ++n)
            counted = plainSearch(contacts, typed.left(n));
        plain.push_back(double(clock.nsecsElapsed()) / 1e6 / double(typed.size()));
    }
    std::printf("Search keystroke over %lld contacts (%d listed, %d by the loop): %.2f ms, plain contains "
                "loop %.2f ms, ratio %.2f (target <= 3)\n",
                static_cast<long long>(contacts.size()), listed, counted, median(ours), median(plain),
                median(ours) / median(plain));

    // The CV: a contact with 200 exhibitions and 100 prizes of its artworks.
    kit::data::Object* artist =
        insert(context, "Contactos", {{"nombre", "Ana"}, {"apellido", "Paz"}, {"artista", true}});
    std::vector<kit::data::Object*> works;
    for (int i = 0; i < 20; ++i)
        works.push_back(insert(
            context, "Obras", {{"nombre", QStringLiteral("Work %1").arg(i)}, {"autor_rel", object(artist)}}));
    // The remainder spreads the exhibitions evenly over the 20 works, ten to each. Number 40 goes
    // to work 0, is dated 1 May 1995 (1990 + 5, month 1 + 4) and is a "Group" show, as 40 % 3 is
    // 1.
    for (int i = 0; i < 200; ++i) {
        kit::data::Object* show =
            insert(context, "Muestras_enc",
                   {{"nombre", QStringLiteral("Exhibition %1").arg(i)},
                    {"lugar", QStringLiteral("Gallery %1").arg(i % 37)},
                    {"tipo", i % 3 ? "Group" : "Solo"},
                    {"fecha", QDateTime(QDate(1990 + i % 35, 1 + i % 12, 1), QTime(12, 0))}});
        insert(context, "Muestras_det_obras",
               {{"obra_rel", object(works[i % works.size()])}, {"muestra_enc_rel", object(show)}});
    }
    // Five prizes fall to each work, with years running from 1995 to 2024. They reach the artist
    // only through the work they name.
    for (int i = 0; i < 100; ++i)
        insert(context, "Premios",
               {{"nombre", QStringLiteral("Salon %1").arg(i)},
                {"lugar", "Rosario"},
                {"premio", "Mention"},
                {"obra_rel", object(works[i % works.size()])},
                {"fecha", QDateTime(QDate(1995 + i % 30, 6, 1), QTime(12, 0))}});
    // Holds the artist as its single, selected record. The content is set before the selection,
    // because index 0 refers to it.
    KRMContrladorMatrizConFotos chosen;
    chosen.setEntityName(QStringLiteral("Contactos"));
    chosen.setManagedObjectContext(&context);
    chosen.setContent({artist});
    chosen.setSelectionIndex(0);
    KRMContrladorMatrizConFotos press;
    press.setEntityName(QStringLiteral("Prensa"));
    press.setContent({});

    // Composed once, outside the timing, to supply the text and font of the bare references. It
    // stays alive because the rounds below still read its font.
    KRMEditorialCurriculum probe(&chosen, &press);
    probe.componer();
    const QString text = probe.textStorage()->text().string();
    const QString cvPdf = home.path() + "/cv.pdf", barePdf = home.path() + "/bare.pdf";
    // Neither of these two first prints is recorded, which keeps one-time costs such as loading
    // fonts out of the rounds.
    printCv(&chosen, &press, cvPdf);
    printPlainText(text, probe.fuenteNormal, barePdf);
    std::vector<double> cvPrint, barePrint, cvDocument, bareDocument, composing;
    qsizetype bytes = 0, html = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        printCv(&chosen, &press, cvPdf);
        cvPrint.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        printPlainText(text, probe.fuenteNormal, barePdf);
        barePrint.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        KRMEditorialCurriculum cv(&chosen, &press);
        cv.componer();
        composing.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        bytes = kit::text::RtfWriter().write(cv.textStorage()->text()).size();
        // Writing was timed alone, so this round's composing time is added back: 4 ms composing
        // and 2 ms writing count as 6. The composing time must therefore be stored first.
        cvDocument.push_back(double(clock.nsecsElapsed()) / 1e6 + composing.back());
        clock.restart();
        QTextDocument document;
        document.setDefaultFont(probe.fuenteNormal);
        document.setPlainText(text);
        // Counts characters of a QString, while the RTF size is in bytes, so the two printed sizes
        // are not in the same unit.
        html = document.toHtml().size();
        bareDocument.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("CV of 200 exhibitions and 100 prizes to PDF: %.1f ms, bare document %.1f ms, ratio %.2f "
                "(target <= 1.5)\n",
                median(cvPrint), median(barePrint), median(cvPrint) / median(barePrint));
    // A difference of two medians, which may come from different rounds, so it need not equal the
    // writing time of any single round.
    const double writing = median(cvDocument) - median(composing);
    std::printf("CV as a document (%lld bytes of RTF): %.2f ms (composing %.2f, writing %.2f), bare document "
                "as HTML (%lld characters) %.2f ms, ratio %.2f, writing alone %.2f (target <= 1.5)\n",
                static_cast<long long>(bytes), median(cvDocument), median(composing), writing,
                static_cast<long long>(html), median(bareDocument), median(cvDocument) / median(bareDocument),
                writing / median(bareDocument));
    return 0;
}
