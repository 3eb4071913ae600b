// The program's data directory: --workdir DIR, else $K2760_HOME, else $XDG_DATA_HOME/k2760
// (default ~/.local/share/k2760). Created at first start with the default sound files; the
// database is created in it by Database::Open.
#pragma once

#include <QString>
#include <QStringList>

namespace k2760 {

QString ResolveWorkDirectory(const QString& commandLineWorkDir);

// The sound files every working directory starts with (under wav/).
QStringList DefaultSoundFiles();

// Creates the directory and copies every default sound file that is missing into its wav/
// folder (files the user replaced are kept). False when the directory cannot be created.
bool PrepareWorkDirectory(const QString& dir);

// Path of the database file in the working directory.
QString DatabasePath(const QString& workDir);

}  // namespace k2760
