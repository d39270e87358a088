#pragma once
// Key images of the demo reports: pictures drawn here that look like MR
// slices (no patient's picture), stored as a report stores the images it
// captured: a JPEG per slot and the reference "<DICOM file below the local
// DICOM folder>|<frame>".
#include <QByteArray>
#include <QList>
#include <QString>

struct DemoKeyImage {
    int ctid;            // report
    int slot;            // 1..4
    QString reference;   // dicompic<slot>
    QByteArray jpeg;     // rptimage<slot>
};

// Two key images of report 3 (cervical spine, study 1005) and four of report 4
// (head, study 1003); the same bytes on every call.
QList<DemoKeyImage> DemoKeyImages();
