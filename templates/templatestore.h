#pragma once
// The template hierarchy and the phrase bank without a window: examination
// parts (MR_bodypart), their classes (MR_assortpart), the templates of a
// class (MR_templet), the phrase bank (MR_zymc) and the report item captions
// (MR_bgxm). What the maintenance dialogs and the template manager read and
// write; every id and text is bound.
#include "listeditstore.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The maintenance dialogs' tables.
ListTable BodyPartsTable();      // MR_bodypart by partid (identity)
ListTable PartClassesTable();    // MR_assortpart by assortid (identity), listed with the part's name and id
ListTable PhrasesTable();        // MR_zymc by id (identity)
ListTable ItemCaptionsTable();   // MR_bgxm by xmid (typed), in xmid order

// The captions of the 23 report items as the report page and the item lists
// take them: the rows of ItemCaptionsTable() in its order, position 1 of each.
// On 1000 (no rows) or an error the list is empty.
QueryResult LoadReportItemCaptions(QStringList *captions);

// The phrases (MR_zymc.name) whose name or class (fl) contains `typed`, at
// most `limit`, in the order read.
QueryResult ReadPhrasesContaining(const QString &typed, int limit, QStringList *phrases);

// The parts as list entries (partid, partname).
QueryResult ReadBodyPartEntries(IdEntries *entries);
// The classes of part `partid` as list entries (assortid, assortname).
QueryResult ReadPartClassEntries(qlonglong partid, IdEntries *entries);

// The template tree: every part, and every class whose part exists, the ids
// as their texts.
struct TemplateTreePart {
    QString partid, partname;
};
struct TemplateTreeClass {
    QString assortid, assortname, partid;
};
QueryResult ReadTemplateTreeParts(QVector<TemplateTreePart> *parts);
QueryResult ReadTemplateTreeClasses(QVector<TemplateTreeClass> *classes);

// A template as listed: its mbid as text and its diagnosis.
struct TemplateListEntry {
    QString mbid, checkconclusion;
};
// The templates of every class of part `partid`, or of class `assortid`.
QueryResult ReadTemplatesOfPart(qlonglong partid, QVector<TemplateListEntry> *templates);
QueryResult ReadTemplatesOfClass(qlonglong assortid, QVector<TemplateListEntry> *templates);

// One template with its class and part, as the manager's panel shows it.
struct TemplateRecord {
    QString checkname, checksymptom, checkconclusion;
    QString assortname, partname;
    qlonglong assortid = 0, partid = 0;   // of the class and of the class's part
};
// kErrNoRows when the template, its class or its part is gone.
QueryResult ReadTemplate(qlonglong mbid, TemplateRecord *record);

// What a save writes; an empty checkname is stored as Null.
struct TemplateValues {
    qlonglong assortid = 0;
    QString checkname, checksymptom, checkconclusion;
};
QueryResult InsertTemplate(const TemplateValues &values, qlonglong *newMbid);
// A template gone meanwhile gives kErrRowGone.
QueryResult UpdateTemplate(qlonglong mbid, const TemplateValues &values);
QueryResult DeleteTemplate(qlonglong mbid);
