// Saves pictures of the start-up update window against a real update centre: the
// question about a newer version, and the download of its archive in progress. The
// server runs in this process over a temporary folder with one signed release; the
// restart at the end is caught, so nothing is installed. Run on a (virtual) screen;
// asserts nothing.
//
//   qira_shoot_update --out DIR
#include "dmzxupdates.h"
#include "fmupdateforms.h"
#include "frmzxupdates.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxapplication.h"
#include "zxlanguage.h"
#include "zxinifile.h"
#include "zxmess.h"
#include "zxreleasesignature.h"
#include "zxroot.h"
#include "zxwidgetresponder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <cstdio>

namespace {

// Writes the public half of the key as PEM into a memory BIO and copies it out before the BIO is
// freed, because the pointer from BIO_get_mem_data points into the BIO's own buffer.
QByteArray pemOf(EVP_PKEY *key)
{
    BIO *out = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(out, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    QByteArray pem(data, int(size));
    BIO_free(out);
    return pem;
}

// One-shot Ed25519 signing: Ed25519 takes no separate digest, hence the null digest argument, and
// its signatures are 64 bytes, which fixes the buffer size up front.
QByteArray sign(EVP_PKEY *key, const QByteArray &message)
{
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                   reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

// Creates the parent folders first; returns true only when the file opened and every byte was
// written.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int fail(const char *what)
{
    std::fprintf(stderr, "qira_shoot_update: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    TZxApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "--out" must be followed by a value; otherwise the usage text is printed and the exit code
    // is 1.
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    if (at < 0 || at + 1 >= args.size())
        return fail("usage: qira_shoot_update --out DIR");
    const QDir out(args.at(at + 1));
    QDir().mkpath(out.path());
    QTemporaryDir dir;
    // Settings go to a file inside the temporary folder, so the run does not touch saved settings
    // and leaves none behind.
    SetSettingsFilePath(dir.filePath(QStringLiteral("client.ini")));
    Tzxroot root;
    root.Init();
    UseInterfaceLanguage(LanguageFromSetting(root.CurrentLang));
    // The product code and type must match the release path and id built below,
    // "releases/vazoded/<os>/Client-2.3.18.zip", or the update centre offers nothing.
    root.Ver->PoductCode = QStringLiteral("vazoded");
    root.Ver->ProductType = QStringLiteral("Client");
    TZxWidgetResponder responder;
    SetMessageResponder(&responder);

    // A release big enough to be caught in the middle of its download.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    const QString archive = dir.filePath(QStringLiteral("releases/vazoded/%1/Client-2.3.18.zip").arg(Tzxroot::GetOSApp()));
    // 64 MiB of seeded pseudo-random bytes, so every run builds the same archive and its download
    // takes long enough to be caught a third of the way through.
    QByteArray bytes(64 * 1048576, Qt::Uninitialized);
    // fillRange counts 32-bit words: 67108864 bytes / 4 = 16777216 words.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QDir().mkpath(QFileInfo(archive).absolutePath());
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return fail("cannot write the release");
    // The last argument 0 leaves the buffer owned by the caller, so bytes must stay alive until
    // zip_close, which reads it.
    zip_file_add(zip, "libqira-client.so", zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0);
    // Index 0 is the entry just added; ZIP_CM_STORE keeps it uncompressed at full size.
    zip_set_file_compression(zip, 0, ZIP_CM_STORE, 0);
    zip_close(zip);
    const TZxReleaseId id{QStringLiteral("Client"), QStringLiteral("vazoded"), Tzxroot::GetOSApp(), QStringLiteral("2.3.18")};
    // The signature covers the release statement built from the id and the archive, and is saved
    // beside the archive as ".sig"; the matching public key is handed to the client below.
    write(archive + QStringLiteral(".sig"), sign(key, ZxReleaseStatement(id, archive)));

    auto store = TQiraSqlStore::openSqlite(dir.filePath(QStringLiteral("data")), {});
    TZxServerOptions options;
    options.Address = QHostAddress::LocalHost;
    // Port 0 lets the system pick free ports; the HTTP port actually bound is read back with
    // HttpPort after Start.
    options.TcpPort = 0;
    options.HttpPort = 0;
    TQiraServerHost host(*store, options);
    host.ServeUpdateCentre(dir.filePath(QStringLiteral("releases")));
    host.Start();
    // Written after Start so that HttpPort reports the bound port rather than the 0 asked for.
    WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"),
                       QStringLiteral("{\"Server\": \"127.0.0.1\", \"Port\": \"%1\", \"Protocol\": \"HTTP\"}")
                           .arg(host.HttpPort()));

    auto *form = new TfmUpdateForms;
    TfrmZxUpdates &frame = *form->frmZxUpdates;
    TdmZxUpdates &updates = *frame.dmZxUpdates;
    // Install paths inside the temporary folder, so nothing outside it is replaced.
    updates.ProgramDir = dir.filePath(QStringLiteral("app"));
    updates.ProgramFile = dir.filePath(QStringLiteral("app/qira-client"));
    updates.ReleaseKey = pemOf(key);
    // Launch and EndProgram do nothing, which catches the restart at the end of the update.
    updates.Launch = [](const QString &) {};
    updates.EndProgram = [] {};

    // Each flag is set once: asked when the question box is first seen, downloading when the
    // progress bar first passes a third.
    bool asked = false;
    bool downloading = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // qobject_cast yields null when no modal widget is up or it is not a QMessageBox.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && !asked) {
            asked = true;
            // Delayed 300 ms so the box is painted before the grab; with box as the context
            // object, the callback is dropped if the box is destroyed first.
            QTimer::singleShot(300, box, [box, form, &out] {
                // Both windows, cut from the screen; a virtual screen draws no title bars, so
                // the window's caption is written above the picture.
                const QRect area = form->frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8);
                // Grabs that rectangle of the whole screen, so both windows and whatever lies
                // between them appear together.
                const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                                    area.width(), area.height());
                // The extra 28 pixels on top hold the caption line drawn below.
                QPixmap shot(screen.width(), screen.height() + 28);
                shot.fill(QColor(32, 32, 32));
                QPainter painter(&shot);
                painter.setPen(Qt::white);
                painter.drawText(QRect(0, 0, shot.width(), 28), Qt::AlignCenter,
                                 QStringLiteral("Окно: ") + form->windowTitle() + QStringLiteral(" — вопрос: ") + box->windowTitle());
                painter.drawPixmap(0, 28, screen);
                painter.end();
                shot.save(out.filePath(QStringLiteral("update-question.png")));
                // Clicking OK accepts the update, which starts the download that the second check
                // waits for.
                box->button(QMessageBox::Ok)->click();
            });
        }
        // Integer division: with a maximum of 100, the shot is taken once the value reaches 34.
        if (!downloading && frame.paProgress->isVisible() && frame.pbProgress->value() > frame.pbProgress->maximum() / 3) {
            downloading = true;
            form->grab().save(out.filePath(QStringLiteral("update-download.png")));
        }
    });
    watch.start();
    // Blocks in the form's own event loop, inside which the watch timer keeps firing.
    form->exec();
    watch.stop();
    host.Stop();
    EVP_PKEY_free(key);
    // The responder is a local of main, so it is unset before it is destroyed on return.
    SetMessageResponder(nullptr);
    if (!asked)
        return fail("the question was not asked");
    if (!downloading)
        return fail("the download ended before it could be seen");
    return 0;
}
