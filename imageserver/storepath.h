#pragma once
#include <QByteArray>
#include <QString>

// The path shown in the log for a request: the store folder, a backslash and
// the request text, as the clients name their files.
QString ServerPathText(const QString &storeDir, const QString &request);

// Opens the file a request names below the store folder, for reading. Not
// served: an empty request, an empty, "." or ".." part (backslash and slash
// both separate parts), a drive colon, a wildcard, a control character or a
// character no file name may hold; a link at any part below the store folder;
// anything but a regular file. An empty or missing store folder serves
// nothing. Returns the descriptor and sets `size`, or returns -1: `error` is 0
// when the request is not served or the file is missing, else the system's
// error number. `held`, when given, keeps the store folder open for the
// caller's next opens.
class HeldFolder;
int OpenStoreFile(const QString &storeDir, const QString &request, qint64 *size, int *error,
                  HeldFolder *held = nullptr);

// True when the raw request bytes are complete: they end in ".dcm" in any case.
bool RequestLooksComplete(const QByteArray &bytes);
