#pragma once
// The DICOM tree of a received study, as the report editor's and the viewer's
// trees show it: the top node "top" + PatientUID, one node per series
// ("root" + SeriesInstanceUID) and one per image, keyed by the image's file
// path below the local image folder without ".dcm" (PatientID "\" Modality
// "." SOPInstanceUID). Node click handlers and the editor's save read these
// keys back.
#include <QIcon>
#include <QList>
#include <QString>
#include <cstdint>

class TreeView;

// Clears `target` and fills it from the rows of Study, Series and dcmImage of
// the patient (the first Study row only). Returns whether an image file of
// the study is missing below [input] dir (the download window fetches it
// before the tree's window is shown); false without a target. A file
// whose path parts fail the path rules (a hostile PatientID, say) counts as
// missing, and so does a name taken by something other than a file; so does
// every file when [input] dir is empty or no folder. The patient folder is
// resolved once per load, not once per image. A query
// failure other than "no rows" is shown ("错误") and ends the load with what
// was added so far. An image row whose series has no node, or whose key is
// already in the tree, gets no node of its own (its file is still tested);
// the running number "Image" n counts the image nodes across all series.
bool LoadDicomTree(TreeView *target, std::int64_t patientUid);

// The tree's own image list of three icons (1 study, 2 series, 3 image), for
// the windows that hold a DICOM tree to install.
QList<QIcon> DicomTreeImages();
