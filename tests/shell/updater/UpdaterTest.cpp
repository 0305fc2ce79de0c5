/*
 * Runs the update sheet inside the whole program and compares what the user sees with what a local
 * HTTP server has sent. A test sets the server's routes, opens the sheet through check(), may
 * start a transfer through the download button, and then reads widgets by object name, the panels
 * recorded by `answers` and the requests recorded by `server`. Replies to sheets and panels have
 * to be queued before the action that opens them. The sheet works asynchronously, so the tests
 * wait for the wheel or the bar to be hidden before they look at the result. A download counts as
 * good when its signature, served at the same path plus ".sig", fits the public key set in the
 * fixture.
 */
#include "StudioApp.h"

#include "BuildSettings.h"

#include "shell/KRMActualizadorWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "Answers.h"
#include "DiskLimit.h"
#include "HttpServer.h"
#include "PostedEvents.h"
#include "SigningKey.h"
#include "TempHome.h"

#include "kit/core/Clock.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVersionNumber>
#include <gtest/gtest.h>

using testing_support::Answers;
using testing_support::HttpServer;
using testing_support::StudioApp;

namespace {

// The last part of this path is also the file name that the save panel is expected to suggest.
const char* const kRelease = "/files/Quirelo-2.0.0.tar.gz";

// Byte i is i * 7 modulo 251, so the bytes run 0, 7, 14 and so on, and i = 36 gives 252 % 251 = 1.
// The pattern repeats after 251 bytes, a length that does not divide the usual power-of-two buffer
// sizes, so a block lost or written twice changes the content.
QByteArray makePayload(int size) {
    QByteArray payload(size, '\0');
    for (int i = 0; i < size; ++i)
        payload[i] = char(i * 7 % 251);
    return payload;
}

// The size is picked up again in the expected label: 1,234,567 bytes read as "1.23 Mb" when
// divided by 1,000,000, while 1,048,576 would give 1.18.
const QByteArray kPayload = makePayload(1'234'567);

// `extra` goes in as raw XML beside the version element, so callers must escape text that is not
// meant as markup. Both values are filled in by one arg() call, which leaves a percent sequence
// inside `extra`, as in an encoded address, untouched.
QByteArray answer(const QString& version, const QString& extra = {}) {
    return QStringLiteral("<?xml version=\"1.0\"?><respuesta><actualiza>si</actualiza>"
                          "<version>%1</version><tamano>12 MB</tamano><programa>Quirelo</programa>%2"
                          "</respuesta>")
        .arg(version, extra)
        .toUtf8();
}

// A file that is missing or cannot be opened reads as empty, which differs from kPayload and so
// fails the comparison.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files a download left in the temporary folder.
QStringList downloadLeftovers() {
    return QDir(testing_support::currentHome().tempFolder())
        .entryList({"download-*"}, QDir::Files | QDir::Hidden);
}

// GoogleTest builds a new fixture for each test, so program, server, key pair and recorded answers
// start afresh every time. Inside one test the same sheet is reused, and state left from an
// earlier query would show in the next.
class Updater : public ::testing::Test {
protected:
    // The program has to be launched first, because the controller is taken from it. Then the
    // service address and the public key are pointed at the local server and at this fixture's key
    // pair, before any query is made.
    Updater() {
        app.launchAndSeed();
        actualizador = app.delegado().actualizadorWCtr();
        actualizador->setDireccionServicio(server.url("").toString());
        actualizador->setClavePublica(key.publicKeyPem());
        hoja = qobject_cast<QDialog*>(actualizador->window());
    }

    // Looks up by type and object name. A name that is not found is recorded as a failure and null
    // is still returned, so the names here must follow those set in the sheet.
    template <class Widget> Widget* widget(const char* name) const {
        Widget* found = hoja->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label) const { return widget<QLabel>(label)->text(); }
    // isHidden() asks about the widget's own state. isVisible() would also be false for every
    // widget of a closed sheet, and then a bar still in use could not be told from one put away.
    bool shown(const char* name) const { return !widget<QWidget>(name)->isHidden(); }

    void serveAnswer(const QByteArray& body) {
        server.route("/comunicacion_soft/consulta_actualizacion.php",
                     {200, {{"Content-Type", "text/xml"}}, body});
    }
    // The file served is kPayload whatever is signed, so passing other bytes as `signatureOf`
    // yields a signature that does not fit the file.
    void offerRelease(const QByteArray& signatureOf = kPayload,
                      HttpServer::Framing framing = HttpServer::Framing::ContentLength) {
        serveAnswer(answer(
            "2.0.0", QStringLiteral("<descargaurl>%1</descargaurl>").arg(server.url(kRelease).toString())));
        HttpServer::Route file{200, {}, kPayload};
        // Chunked framing sends no Content-Length, which leaves the receiver without a total size.
        file.framing = framing;
        server.route(kRelease, file);
        // The signature is Base64 text with a line break at the end, so the reader has to cope
        // with that trailing newline.
        server.route(QString(kRelease) + ".sig", {200, {}, key.sign(signatureOf).toBase64() + "\n"});
    }

    // The menu action, as the user chooses it; returns once the answer is shown.
    void check() {
        answers.leaveSheetOpen();
        app.delegado().abrirVentanaActualizador();
        // The wheel must already turn when the call returns. Without this check a query that was
        // never sent would pass the wait below at once. A failed ASSERT leaves this helper but not
        // the test that called it.
        ASSERT_TRUE(shown("rueda"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("rueda"); }, 20000));
    }
    void download() {
        widget<QPushButton>("descargarBtn")->click();
        // A download refused on the spot may have hidden the bar already, and then the wait ends
        // immediately. Events still posted at that moment are delivered before the caller looks at
        // the sheet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("barra"); }, 20000));
        ASSERT_TRUE(testing_support::postedEventsDelivered());
    }
    // Creates the folder as well, since saving into a folder that does not exist is reported as a
    // failure.
    QString target(const QString& name) const {
        QDir().mkpath(testing_support::currentHome().path() + "/Downloads");
        return testing_support::currentHome().path() + "/Downloads/" + name;
    }

    // Members are destroyed in reverse order, so the program, declared first, outlives the
    // answers, the server and the key.
    StudioApp app;
    Answers answers;
    HttpServer server;
    SigningKey key;
    // Both pointers are borrowed from the running program; the fixture does not delete them.
    KRMActualizadorWCtr* actualizador = nullptr;
    QDialog* hoja = nullptr;
};

} // namespace

TEST_F(Updater, AsksWithTheRunningVersionAndToolkitNumber) {
    serveAnswer(answer("2.0.0"));
    check();
    const auto asked = server.requests("/comunicacion_soft/consulta_actualizacion.php");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_TRUE(asked[0].body.isEmpty());
    // Exactly two parameters are expected, and in this order: the version, then the toolkit
    // number.
    ASSERT_EQ(asked[0].query.size(), 2);
    EXPECT_EQ(asked[0].query[0], qMakePair(QString("version"), app.delegado().versionCadena()));
    EXPECT_EQ(asked[0].query[1].first, "appkit");
    // qVersion() gives the Qt library in use at run time. Minor and micro are padded to two digits
    // and followed by two zeros, so 6.5.3 becomes "6.050300".
    const QVersionNumber qt = QVersionNumber::fromString(qVersion());
    EXPECT_EQ(asked[0].query[1].second,
              QString::asprintf("%d.%02d%02d00", qt.majorVersion(), qt.minorVersion(), qt.microVersion()));
    EXPECT_EQ(text("estaVersionTF"), "This version is: " + app.delegado().versionCadena());
    EXPECT_TRUE(hoja->isVisible());
    EXPECT_EQ(hoja->parentWidget(), app.delegado().consolaWCtr()->window());
}

// One service answer and what the sheet must show for it. `offersDownload` decides both the
// button's state and whether the size label is shown; a case that sets it must carry a size of "12
// MB", because that text is compared too.
struct AnswerCase {
    const char* name;
    QByteArray body;
    const char* latest;
    const char* message;
    bool offersDownload;
    const char* status;
};

// An answer of 1.0.0 offers no download, while 2.0.0 and a missing version both do. Tags nested in
// the message are dropped and their text kept, whereas escaped markup stays readable as typed. A
// document that breaks off counts as no answer at all: the 2.0.0 already read from the malformed
// one is not shown.
const AnswerCase kAnswerCases[] = {
    {"newer version", answer("2.0.0", "<mensaje>Faster <b>photo</b> import</mensaje>"),
     "Latest version is: 2.0.0", "Faster photo import", true, ""},
    {"same version", answer("1.0.0", "<mensaje>Up to date</mensaje>"), "Latest version is: 1.0.0",
     "Up to date", false, ""},
    {"no version element", "<r><mensaje>hi</mensaje><tamano>12 MB</tamano></r>", "Latest version is: ", "hi",
     true, ""},
    {"elements deeper than the root's children count for nothing",
     "<r><x><version>9</version><mensaje>deep</mensaje></x><tamano>12 MB</tamano></r>",
     "Latest version is: ", "", true, ""},
    {"the first of two elements wins",
     "<r><mensaje>one</mensaje><mensaje>two</mensaje><version>1.0.0</version></r>",
     "Latest version is: 1.0.0", "one", false, ""},
    {"markup in the message is shown as text",
     "<r><mensaje>&lt;a href='x'&gt;click&lt;/a&gt;</mensaje><tamano>12 MB</tamano></r>",
     "Latest version is: ", "<a href='x'>click</a>", true, ""},
    {"malformed XML", "<r><version>2.0.0</r>", "", "", false, "No update info, please try later"},
    {"not XML at all", "<html>oops", "", "", false, "No update info, please try later"},
    {"an empty answer", "", "", "", false, "No update info, please try later"},
};

TEST_F(Updater, ShowsTheAnswer) {
    for (const AnswerCase& c : kAnswerCases) {
        SCOPED_TRACE(c.name);
        serveAnswer(c.body);
        check();
        EXPECT_EQ(text("ultimaVersionTF"), c.latest);
        EXPECT_EQ(text("mensajeTF"), c.message);
        // With automatic format detection, a QLabel would turn the escaped anchor of one case into
        // a working link.
        EXPECT_EQ(widget<QLabel>("mensajeTF")->textFormat(), Qt::PlainText);
        EXPECT_EQ(widget<QPushButton>("descargarBtn")->isEnabled(), c.offersDownload);
        EXPECT_EQ(shown("tamanoDescargaTF"), c.offersDownload);
        if (c.offersDownload) {
            EXPECT_EQ(text("tamanoDescargaTF"), "12 MB");
        }
        EXPECT_EQ(text("estadoTF"), c.status);
        // Closes the sheet so that the next case opens it again; labels and button must then
        // follow the new answer rather than the previous one.
        actualizador->cerrar();
    }
}

struct BrokenServiceCase {
    const char* name;
    HttpServer::Route route;
};

// The body is a good answer, so lateness alone can make this case fail: 3000 ms against the limit
// of 1000 ms set in the test.
HttpServer::Route slowAnswer() {
    HttpServer::Route route{200, {}, answer("2.0.0")};
    route.delayMs = 3000;
    return route;
}

HttpServer::Route enormousAnswer() {
    HttpServer::Route route;
    // 64 * 1024 * 1024 is 67,108,864 bytes, produced by the server instead of being held in
    // `body`.
    route.generatedBytes = 64 * 1024 * 1024;
    return route;
}

TEST_F(Updater, ABrokenServiceGivesNoUpdateInfo) {
    const BrokenServiceCase cases[] = {
        {"an error status", {500, {}, answer("2.0.0")}},
        {"an enormous answer", enormousAnswer()},
        {"an answer past the time-out", slowAnswer()},
        {"a redirect to a file", HttpServer::Route::redirect("file:///etc/passwd")},
    };
    // Must stay below the 3000 ms of slowAnswer(), or that case would receive its answer in time.
    actualizador->setPlazoConsultaMs(1000);
    for (const BrokenServiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A good answer comes first and enables the button. The broken one that follows must take
        // the offer back, which a sheet that had never offered anything could not show.
        serveAnswer(answer("2.0.0"));
        check();
        ASSERT_TRUE(widget<QPushButton>("descargarBtn")->isEnabled());
        server.route("/comunicacion_soft/consulta_actualizacion.php", c.route);
        check();
        EXPECT_EQ(text("estadoTF"), "No update info, please try later");
        EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
        EXPECT_FALSE(shown("tamanoDescargaTF"));
        actualizador->cerrar();
    }
}

TEST_F(Updater, ABadServiceAddressAsksNothing) {
    for (const char* address :
         {"ftp://updates.example.com", "http://updates.example.com", "not an address"}) {
        SCOPED_TRACE(address);
        actualizador->setDireccionServicio(address);
        answers.leaveSheetOpen();
        app.delegado().abrirVentanaActualizador();
        // check() cannot be used here because it insists on a turning wheel. Here the wheel must
        // be hidden as soon as the call returns.
        EXPECT_FALSE(shown("rueda"));
        EXPECT_EQ(text("ultimaVersionTF"), "");
        actualizador->cerrar();
    }
    // A good address afterwards is asked, and only it.
    actualizador->setDireccionServicio(server.url("").toString());
    check();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Updater, StampsTheSettingsRecordWithoutAnUndoStep) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    kit::Clock::setNow(now);
    // value(0) gives null for an empty selection instead of reading past the end, and the
    // assertion below catches it.
    kit::data::Object* configuracion = app.delegado().matrizConfiguracion()->selectedObjects().value(0);
    ASSERT_NE(configuracion, nullptr);
    serveAnswer(answer("2.0.0"));
    check();
    // The event is ended before the undo manager is asked, so that a step coming from the stamp
    // would have had its chance to appear.
    app.endEvent();
    EXPECT_EQ(configuracion->value("autoactualizaFecha").toDateTime(), now);
    EXPECT_FALSE(app.context().undoManager()->canUndo());
    // The clock is set through a static call and outlives the fixture, so the fixed time is
    // cleared for the tests that follow.
    kit::Clock::setNow({});
}

TEST_F(Updater, TheStampKeepsTheUsersEarlierEditUndoable) {
    kit::data::Object* configuracion = app.delegado().matrizConfiguracion()->selectedObjects().value(0);
    ASSERT_NE(configuracion, nullptr);
    // The edit and the stamp fall into the same event, with a single endEvent() after both. Undo
    // must still separate them: the unit goes back and the stamp stays.
    configuracion->setValue("unidad_peso", "lb");
    serveAnswer(answer("2.0.0"));
    check();
    app.endEvent();
    ASSERT_TRUE(app.context().undoManager()->canUndo());
    const QVariant estampa = configuracion->value("autoactualizaFecha");
    app.context().undoManager()->undo();
    EXPECT_NE(configuracion->value("unidad_peso"), QVariant("lb"));
    EXPECT_EQ(configuracion->value("autoactualizaFecha"), estampa);
}

TEST_F(Updater, TheMenuActionShowsTheSheetAndAsks) {
    serveAnswer(answer("2.0.0"));
    auto* ventana = qobject_cast<QMainWindow*>(app.delegado().consolaWCtr()->window());
    QAction* accion = nullptr;
    for (QAction* a : ventana->menuBar()->findChildren<QAction*>())
        if (a->text() == "Check for Updates…") accion = a;
    ASSERT_NE(accion, nullptr);
    EXPECT_TRUE(accion->isEnabled());
    answers.leaveSheetOpen();
    // Goes through the menu's own action, so its connection is covered too; check() calls the
    // delegate directly.
    accion->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text("ultimaVersionTF") == "Latest version is: 2.0.0"; }, 20000));
}

TEST_F(Updater, AVerifiedDownloadIsSavedOpenedAndTheProgramQuits) {
    offerRelease();
    check();
    const QString path = target("new.tar.gz");
    answers.saveTo(path);
    widget<QPushButton>("descargarBtn")->click();
    // These three are read before the event loop runs again, so they describe the sheet right
    // after the click.
    EXPECT_TRUE(shown("barra"));
    EXPECT_TRUE(shown("cancelarBtn"));
    EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());

    // The quit ends every running event loop, this one included.
    QEventLoop loop;
    // Acts as a time limit: if no quit comes within 20 seconds the loop ends with 1, while a
    // normal quit ends it with 0. The loop is the timer's context, so the timer cannot fire once
    // the loop is gone.
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);

    EXPECT_EQ(contentOf(path), kPayload);
    const auto panels = answers.shown(Answers::Step::Kind::SavePanelSheet);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].suggestedName, "Quirelo-2.0.0.tar.gz");
    const auto opened = answers.shown(Answers::Step::Kind::OpenUrl);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, QUrl::fromLocalFile(path));
    EXPECT_EQ(text("tamanoRecibidoTF"), "Mbytes recived: 1.23 Mb");
    EXPECT_EQ(widget<QProgressBar>("barra")->value(), 100);
    EXPECT_FALSE(hoja->isVisible());
    EXPECT_FALSE(app.context().hasChanges()); // the quit saved the stamp
}

TEST_F(Updater, AnUnknownSizeShowsNoPercentageAndACancelledPanelKeepsNothing) {
    offerRelease(kPayload, HttpServer::Framing::Chunked);
    check();
    answers.cancel();
    download();
    // The bar is put away before the save panel is sure to have come up, so the panel needs a wait
    // of its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return answers.shown(Answers::Step::Kind::SavePanelSheet).size() == 1; }));
    ASSERT_TRUE(testing_support::postedEventsDelivered());
    // A maximum of 0, with the minimum also 0, turns a QProgressBar into a busy indicator. The
    // percentage stays at 0 and the expected total at -1, although the received size is still
    // counted.
    EXPECT_EQ(widget<QProgressBar>("barra")->maximum(), 0);
    EXPECT_EQ(actualizador->percentageWritten, 0.0f);
    EXPECT_EQ(actualizador->taskTotalBytesExpectedToWrite, -1);
    EXPECT_EQ(text("tamanoRecibidoTF"), "Mbytes recived: 1.23 Mb");
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::OpenUrl).empty());
    EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
    EXPECT_TRUE(hoja->isVisible());
    EXPECT_TRUE(downloadLeftovers().isEmpty());
}

// One download that must not be kept. `status` holds the beginning of the expected message;
// whatever follows it is not compared.
struct DownloadFailureCase {
    const char* name;
    const char* address; // relative to the server unless it has a scheme
    HttpServer::Route file;
    std::optional<HttpServer::Route> signature; // none: not published
    const char* status;
};

TEST_F(Updater, AnUnverifiedOrFailedDownloadIsDroppedAndTheUserToldWhy) {
    // A second key pair: its signature is right for the bytes but does not belong to the public
    // key the sheet was given.
    SigningKey stranger;
    const DownloadFailureCase cases[] = {
        {"a bad signature",
         kRelease,
         {200, {}, kPayload},
         HttpServer::Route{200, {}, key.sign("other").toBase64()},
         "The download could not be verified. The signature does not match."},
        {"a signature by another key",
         kRelease,
         {200, {}, kPayload},
         HttpServer::Route{200, {}, stranger.sign(kPayload).toBase64()},
         "The download could not be verified. The signature does not match."},
        {"no signature",
         kRelease,
         {200, {}, kPayload},
         std::nullopt,
         "The download could not be verified. No signature was published for it."},
        {"an error status",
         kRelease,
         {500, {}, "broken"},
         std::nullopt,
         "The server answered with status 500."},
        {"a file address", "file:///etc/passwd", {}, std::nullopt, "The address is not allowed."},
        {"plain http elsewhere",
         "http://updates.example.com/q.tar.gz",
         {},
         std::nullopt,
         "The address is not allowed. Only secure (https) addresses are allowed."},
    };
    for (const DownloadFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address =
            QString(c.address).contains(':') ? QString(c.address) : server.url(c.address).toString();
        serveAnswer(answer("2.0.0", "<descargaurl>" + address + "</descargaurl>"));
        server.route(kRelease, c.file);
        // Without a signature the server answers 404 for the ".sig" path. In the error-status case
        // that happens too, yet the message must name the 500 of the file itself.
        server.route(QString(kRelease) + ".sig",
                     c.signature.value_or(HttpServer::Route{404, {}, "not found"}));
        check();
        download();
        EXPECT_TRUE(text("estadoTF").startsWith(c.status)) << text("estadoTF").toStdString();
        EXPECT_FALSE(shown("cancelarBtn"));
        EXPECT_FALSE(shown("tamanoRecibidoTF"));
        EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
        EXPECT_TRUE(downloadLeftovers().isEmpty());
        actualizador->cerrar();
    }
    // The records add up over the whole test, so one look after the loop covers all the cases.
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::SavePanelSheet).empty());
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::OpenUrl).empty());
}

TEST_F(Updater, ATemporaryFolderThatFillsUpDuringTheDownloadIsReported) {
    offerRelease();
    check();
    {
        // 65,536 bytes are far fewer than the 1,234,567 of the payload, so writing fails partway.
        // The limit starts after the query and ends with this block, before the results are read.
        const testing_support::DiskLimit full(64 * 1024);
        download();
    }
    EXPECT_TRUE(text("estadoTF").startsWith("The download could not be stored."))
        << text("estadoTF").toStdString();
    EXPECT_TRUE(downloadLeftovers().isEmpty());
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::SavePanelSheet).empty());
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::OpenUrl).empty());
}

// A build without the maker's key offers no download: it says it cannot install updates and points
// to the web page, and nothing is fetched even when the download is asked for all the same.
TEST_F(Updater, WithoutAKeyNoDownloadIsOfferedAndTheWebPageIsNamed) {
    // An empty key replaces the one set in the constructor, and it has to be in place before the
    // query, whose answer decides what is offered.
    actualizador->setClavePublica({});
    offerRelease();
    check();
    EXPECT_FALSE(shown("descargarBtn"));
    EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
    ASSERT_TRUE(shown("sinClaveTF"));
    auto* aviso = widget<QLabel>("sinClaveTF");
    EXPECT_TRUE(aviso->text().startsWith("This copy of Quirelo cannot install updates."));
    EXPECT_TRUE(aviso->text().contains(QString("<a href=\"%1\">").arg(build::webPage)));

    // Two replies are queued in the order they are needed: the desktop refuses the address, then
    // the alert about it is dismissed. The alert must still give the address as text.
    answers.desktopCannotOpenUrls().pressButton("OK");
    emit aviso->linkActivated(QString::fromUtf8(build::webPage));
    ASSERT_EQ(answers.shown(Answers::Step::Kind::OpenUrl).size(), 1u);
    EXPECT_EQ(answers.shown(Answers::Step::Kind::OpenUrl)[0].url, QUrl(build::webPage));
    ASSERT_EQ(answers.shown(Answers::Step::Kind::Alert).size(), 1u);
    EXPECT_EQ(answers.shown(Answers::Step::Kind::Alert)[0].informative, build::webPage);

    // Calls the method directly, since the button is hidden and disabled. The refusal therefore
    // has to come from the method itself, and the release path must see no request.
    actualizador->descargarActualizacion();
    EXPECT_FALSE(shown("barra"));
    EXPECT_FALSE(shown("cancelarBtn"));
    EXPECT_TRUE(server.requests(kRelease).isEmpty());
    actualizador->cerrar();

    // The same version: nothing to get, so nothing to say about it.
    serveAnswer(answer(app.delegado().versionCadena()));
    check();
    EXPECT_FALSE(shown("sinClaveTF"));
    // The button that the notice had replaced must come back once there is nothing to install.
    EXPECT_TRUE(shown("descargarBtn"));
}

TEST_F(Updater, ASaveThatFailsIsReportedAndNothingOpens) {
    offerRelease();
    check();
    // Unlike target(), this leaves the folder uncreated, which makes the save fail after a
    // download that was verified.
    answers.saveTo(testing_support::currentHome().path() + "/missing/folder/new.tar.gz");
    download();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text("estadoTF").startsWith("The download could not be saved."); }));
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::OpenUrl).empty());
    EXPECT_TRUE(hoja->isVisible());
}

TEST_F(Updater, CancellingStopsTheDownloadQuietly) {
    offerRelease();
    HttpServer::Route slow{200, {}, kPayload};
    // The delay of 5000 ms keeps the transfer open long enough to be cancelled. This route takes
    // the place of the one set by offerRelease().
    slow.delayMs = 5000;
    server.route(kRelease, slow);
    check();
    widget<QPushButton>("descargarBtn")->click();
    // Waits until the request has reached the server, so that the cancel meets a transfer under
    // way and not one still to be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests(kRelease).isEmpty(); }));
    widget<QPushButton>("cancelarBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("barra"); }));
    // A cancel by the user is no failure, so the status stays empty. The button remains disabled
    // until a new query has been answered.
    EXPECT_EQ(text("estadoTF"), "");
    EXPECT_FALSE(shown("cancelarBtn"));
    EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
    EXPECT_TRUE(downloadLeftovers().isEmpty());

    // A new query offers the download again.
    check();
    EXPECT_TRUE(widget<QPushButton>("descargarBtn")->isEnabled());
}

TEST_F(Updater, ClosingTheSheetStopsARunningDownload) {
    offerRelease();
    HttpServer::Route slow{200, {}, kPayload};
    slow.delayMs = 5000;
    server.route(kRelease, slow);
    check();
    widget<QPushButton>("descargarBtn")->click();
    // Closes straight after the start, without waiting for the server to see the request. The
    // sheet must be gone at once, while the transfer may take a moment to wind down.
    widget<QPushButton>("cerrarBtn")->click();
    EXPECT_FALSE(hoja->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("barra"); }));
    EXPECT_TRUE(answers.shown(Answers::Step::Kind::SavePanelSheet).empty());
}

TEST_F(Updater, AnAnswerWithoutADownloadAddressSaysSoAtOnce) {
    serveAnswer(answer("2.0.0"));
    check();
    // The answer names a newer version but no address, so the button is enabled and the click
    // finds nothing to fetch. The checks follow without a wait because the message must be there
    // when the click returns.
    widget<QPushButton>("descargarBtn")->click();
    EXPECT_EQ(text("tamanoRecibidoTF"), "0 Mb");
    EXPECT_FALSE(shown("barra"));
    EXPECT_FALSE(shown("cancelarBtn"));
    EXPECT_EQ(text("estadoTF"), "The update service offered no download, please try later");
    EXPECT_FALSE(widget<QPushButton>("descargarBtn")->isEnabled());
}
