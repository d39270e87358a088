#pragma once
// The demo's image file server: a Seridan program folder whose store holds a
// DICOM file for every image row of the demo database (16-bit MR slices drawn
// here, with the UIDs and patient values of the rows), each at
// <PatientID>/<Modality>.<SOPInstanceUID>.dcm as Seridan serves it.
#include <QString>

// The port Seridan listens on in the demo and Radmira's [input] sevrport:
// above 1024, so no privilege is needed.
inline constexpr int kDemoSeridanPort = 10100;

// Lays out `folder` (Seridan's program folder): options.ini with [input]
// dir (folder/store), port and allow (this machine only), and the store with
// the image files of `databaseFile`. Existing files are replaced.
bool LayOutSeridanFolder(const QString &folder, const QString &databaseFile, QString *error = nullptr);
