#pragma once
#include <QByteArray>
#include <QString>

// Name of the ODBC data source of the embedded database.
inline constexpr const char kDemoDsn[] = "radmira";

// Lays out a program folder with a fresh database:
//   folder/mri.db                 SQLite database: schema, base rows and (with
//                                 withDemoData) the demo rows, dated today
//   folder/odbc.ini, odbcinst.ini private ODBC configuration, DSN kDemoDsn
//   folder/fwqxx.ini              [system] dns, user, pwd
//   folder/options.ini            the options*.ini fragments of db/ in name
//                                 order, code page 936, CR LF; [input] dir is
//                                 folder/dcm
//   folder/img/, folder/dcm/      image working files, local DICOM folder
// Existing files of these names are replaced. The database is built once per
// process and day and copied, so a call costs little more than a file copy.
bool CreateDemoDatabase(const QString &folder, QString *error = nullptr, bool withDemoData = true);

// Lays out a program folder on an existing database file: the private ODBC
// configuration pointing at it, fwqxx.ini, options.ini of the program
// (Radmira: the options*.ini fragments; Tavolo: the tavolo-options*.ini
// fragments and the grid print settings of options-gridprint.ini), img/ and
// dcm/. Existing files of these names are replaced; the
// database is not touched.
enum class ProgramSettings { Radmira, Tavolo };
bool LayOutProgramFolder(const QString &folder, const QString &databaseFile, ProgramSettings settings,
                         QString *error = nullptr);

// Writes INI text (line ends of either kind) as the programs read it: code
// page 936 with CR LF line ends, replacing the file whole.
bool WriteDemoIni(const QString &path, QString text, QString *error = nullptr);

// A file of db/ as built into the program ("sqlite/schema.sql", "base.sql",
// "demo.sql", "fwqxx.ini", "options.ini", ...); empty when there is none.
QByteArray EmbeddedDbFileContent(const QString &name);
