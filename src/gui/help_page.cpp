/*
 * Finds the help page by a way from the program's folder that the build fixes, and opens it in the
 * desktop's viewer; when the file is missing or nothing can show it, an error naming the path is
 * reported.
 */
#include "gui/help_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/report/reporter.h"
#include "gui/qt_text.h"

#ifndef SONAVEX_HELP_FROM_BIN
#error "the build names the way from bin/ to the help page's folder"
#endif

namespace sonavex {

QString HelpPagePath(const QString& programDirectory) {
  // cleanPath folds the ".." steps of the build's way, so the reported path reads plainly.
  return QDir::cleanPath(programDirectory + QStringLiteral("/" SONAVEX_HELP_FROM_BIN "/hilfe.html"));
}

namespace {
// `lead`, a line break and the page's path.
std::u32string PageMessage(std::u32string_view lead, const QString& path) {
  std::u32string text(lead);
  text += kBreak;
  text += ToU32(path);
  return text;
}
}  // namespace

void OpenHelpPage(Reporter& reporter) {
  const QString path = HelpPagePath(QCoreApplication::applicationDirPath());
  // Checked before opening, so a missing page gets its own message rather than the viewer's
  // failure.
  if (!QFileInfo(path).isFile()) {
    reporter.Report(MessageKind::Error, PageMessage(U"Die Hilfeseite fehlt:", path));
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    reporter.Report(MessageKind::Error,
                    PageMessage(U"Kein Programm kann die Hilfeseite anzeigen:", path));
  }
}

}  // namespace sonavex
