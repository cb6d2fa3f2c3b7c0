#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Companion programs, links and documents.

// Starts a program with an argument list, without waiting for it. The arguments reach the
// program as they are (no shell, no splitting at blanks). False when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments = QStringList(),
                  const QString &workingDirectory = QString());

// True when a process of this computer runs an executable of that name: the file name of its
// executable, its command name or the file name of its first argument, compared without regard
// to case; a name ending in ".exe" also matches without that ending.
bool ProgramIsRunning(const QString &name);

// Opens a link (http:, https:, mailto:, file:) with the desktop's handler; false on failure.
bool OpenUrl(const QUrl &url);
// Opens a file with its usual program, or a link given as text.
bool OpenDocument(const QString &fileOrUrl);

// Test seams: replace how programs are started and links are opened (for example to record
// the command lines). Each returns the previous function; an empty function restores the real
// behaviour.
using TProgramStarter = std::function<bool(const QString &program, const QStringList &arguments,
                                           const QString &workingDirectory)>;
TProgramStarter SetProgramStarter(TProgramStarter starter);
using TUrlOpener = std::function<bool(const QUrl &url)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
