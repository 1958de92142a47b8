/*
 * Gives the application its style, font, Italian locale and file dialog look, applied in that
 * order by Install on a QApplication that must already exist.
 */
#include "shell/ui/AppLook.h"

#include "shell/ui/CompactStyle.h"
#include "shell/ui/FileDialogLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace look {

namespace {

// Where Debian's fonts-wine puts its Tahoma (same metrics as the original).
const char *const kTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

// The windows were laid out with Tahoma 8.
constexpr qreal kUiPointSize = 8.0;

}  // namespace

// Returns the first family asked for, not the one Qt resolves: without Tahoma that is "DejaVu Sans
// Condensed", installed or not.
QString InstallFont(QApplication &app)
{
    const QString tahomaName = QStringLiteral("Tahoma");
    if (!QFontDatabase::families().contains(tahomaName))
        for (const char *path : kTahomaFiles)
            if (QFile::exists(QString::fromLatin1(path)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    // Asked again, since the files above may just have added the family; absent or unloadable
    // files leave it false.
    const bool tahoma = QFontDatabase::families().contains(tahomaName);
    QFont f = app.font();
    // Without Tahoma a condensed sans keeps nearest to the designed widths.
    f.setFamilies(tahoma ? QStringList{tahomaName}
                         : QStringList{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                                       QStringLiteral("Arial Narrow"), QStringLiteral("Sans Serif")});
    f.setPointSizeF(kUiPointSize);
    app.setFont(f);
    return f.families().value(0);
}

bool InstallItalian(QApplication &app)
{
    // Set before the load, so the Italian default locale stays even when this returns false.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto *qt = new QTranslator(&app);
    // Tries the more specific name first, qtbase_it_IT before qtbase_it.
    if (!qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    // Qt keeps only the pointer; the application, as parent, keeps the translator alive.
    app.installTranslator(qt);
    return true;
}

void InstallStyle(QApplication &app)
{
    // The application takes ownership of the style.
    app.setStyle(new CompactStyle);
}

void Install(QApplication &app)
{
    InstallStyle(app);
    InstallFont(app);
    InstallItalian(app);
    InstallFileDialogLook(app);
}

}  // namespace look
