// mri-setup-db [--empty] <folder>: lays out a program folder with a fresh demo
// database, its private ODBC configuration, fwqxx.ini and options.ini.
// mri-setup-db --on <database> [--tavolo] <folder>: lays out a program folder
// on an existing database (another workstation's folder on the same data).
#include "demodb.h"
#include "demodicom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

// Works in one of two ways, chosen by whether --on named a database: it either creates a fresh
// database with its folder and the image server's folder, or lays out a folder around an existing
// one. Contradictory options are refused with exit code 2 before anything is written. Both ways
// report through the same error string, and a failed step ends with code 1. The closing list of
// what was made is printed only after all steps have succeeded.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool withDemoData = true;
    bool tavolo = false;
    QString folder;
    QString database;
    bool usage = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--empty"))
            withDemoData = false;
        else if (args[i] == QLatin1String("--tavolo"))
            tavolo = true;
        else if (args[i] == QLatin1String("--on") && i + 1 < args.size() && database.isEmpty())
            database = args[++i];
        else if (folder.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            folder = args[i];
        else
            usage = true;
    }
    // Settings of Tavolo or a database to share go with --on only; --empty only without it.
    if (database.isEmpty() ? tavolo : !withDemoData)
        usage = true;
    if (usage || folder.isEmpty()) {
        std::fprintf(stderr, "usage: mri-setup-db [--empty] <folder>\n"
                             "  Creates <folder> with a fresh database (demo rows unless --empty),\n"
                             "  odbc.ini, odbcinst.ini, fwqxx.ini, options.ini, img/, dcm/ and\n"
                             "  seridan/ (the image file server's folder with the studies' files).\n"
                             "usage: mri-setup-db --on <database> [--tavolo] <folder>\n"
                             "  Lays out <folder> on the existing <database> (left as it is):\n"
                             "  odbc.ini, odbcinst.ini, fwqxx.ini, options.ini (Tavolo's with\n"
                             "  --tavolo), img/ and dcm/.\n");
        return 2;
    }
    QString error;
    const bool done = database.isEmpty()
        ? CreateDemoDatabase(folder, &error, withDemoData)
        : LayOutProgramFolder(folder, database, tavolo ? ProgramSettings::Tavolo : ProgramSettings::Radmira,
                              &error);
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    // A fresh database gets the image file server of its studies beside it.
    const bool served = done && database.isEmpty()
        && LayOutSeridanFolder(dir.filePath(QStringLiteral("seridan")), dir.filePath(QStringLiteral("mri.db")), &error);
    // An unserved folder is a failure only for a fresh database, as with --on served is false even
    // when all went well.
    if (!done || (database.isEmpty() && !served)) {
        std::fprintf(stderr, "mri-setup-db: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Created in %s:\n", qPrintable(dir.path()));
    // The mri.db line is printed in both ways; with --on it says that the file was not made and
    // names the database used instead.
    const QString databaseText = database.isEmpty()
        ? QString::fromLatin1(withDemoData ? "SQLite database with demo data" : "SQLite database (base rows only)")
        : QStringLiteral("not made: the data source uses %1").arg(QFileInfo(database).absoluteFilePath());
    const QString madeLines[][2] = {
        {QStringLiteral("mri.db"), databaseText},
        {QStringLiteral("odbc.ini"), QStringLiteral("private ODBC data source")},
        {QStringLiteral("odbcinst.ini"), QStringLiteral("SQLite ODBC driver entry")},
        {QStringLiteral("fwqxx.ini"), QStringLiteral("database log-in")},
        {QStringLiteral("options.ini"), tavolo ? QStringLiteral("Tavolo's settings") : QStringLiteral("settings")},
        {QStringLiteral("img"), QStringLiteral("report image working files")},
        {QStringLiteral("dcm"), QStringLiteral("local DICOM folder")},
    };
    // The name is padded to 13 columns, one more than the longest, odbcinst.ini with 12, so the
    // descriptions line up.
    for (const auto &entry : madeLines)
        std::printf("  %-13s %s\n", qPrintable(entry[0]), qPrintable(entry[1]));
    // Kept out of the table above because this folder exists only beside a fresh database.
    if (served)
        std::printf("  %-13s %s\n", "seridan",
                    qPrintable(QStringLiteral("Seridan's folder: options.ini (port %1) and store/, the "
                                              "studies' DICOM files")
                                   .arg(kDemoSeridanPort)));
    // The second log-in is named only with --tavolo.
    std::printf("Data source: %s; log in as %s with an empty password.\n", kDemoDsn,
                tavolo ? "\"admin\" or \"djy\"" : "\"admin\"");
    return 0;
}
