#pragma once
// The file dialog object of a window (the classic common dialog): the caller
// sets a title, a file name, a filter list and the chosen filter, a default
// extension, a start folder and flags, then shows an open or a save dialog.
//
// Filter lists are the classic form "description|pattern|description|pattern",
// a pattern possibly several joined by ";" ("*.jpg;*.jpeg"); FilterIndex counts
// the pairs from 1. When the chosen name has no extension and DefaultExt is
// set, the extension of the chosen filter is added (when that filter names one
// plain extension, "*.bmp"), else DefaultExt.
//
// ShowOpen and ShowSave return the outcome: Chosen with FileName and
// FilterIndex set, Cancelled when the user cancelled (FileName unchanged), or
// Failed when the chosen name is longer than MaxFileSize.
//
// Tests answer file dialogs instead of showing them, as they answer message
// boxes (ScopedFileDialogAnswers below).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString fileName;     // the name shown at the start
    QString filter;       // classic form
    int filterIndex = 1;
    QString defaultExt;
    QString initDir;
    int flags = 0;
};

struct FileDialogAnswer {
    bool cancelled = true;
    QString fileName;
    int filterIndex = 0;   // 0 keeps the request's
    static FileDialogAnswer Choose(const QString &fileName, int filterIndex = 0)
    {
        return FileDialogAnswer{false, fileName, filterIndex};
    }
    static FileDialogAnswer Cancel() { return FileDialogAnswer{}; }
};

class CommonDialog {
public:
    enum Result { Chosen, Cancelled, Failed };
    // Flags of the classic dialog that change what it does here.
    enum Flags {
        cdlOFNOverwritePrompt = 0x2,
        cdlOFNHideReadOnly = 0x4,
        cdlOFNFileMustExist = 0x1000,
        cdlOFNExplorer = 0x80000,
    };

    QString DialogTitle() const { return title_; }
    void SetDialogTitle(const QString &title) { title_ = title; }
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString &ext) { defaultExt_ = ext; }
    QString InitDir() const { return initDir_; }
    void SetInitDir(const QString &dir) { initDir_ = dir; }
    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    // Longest file name taken (characters); 0 no limit.
    int MaxFileSize() const { return maxFileSize_; }
    void SetMaxFileSize(int size) { maxFileSize_ = size; }
    // Kept for callers that say a cancel is a failure; the result reports a
    // cancel either way.
    bool CancelError() const { return cancelError_; }
    void SetCancelError(bool on) { cancelError_ = on; }

    Result ShowOpen(QWidget *parent = nullptr) { return Show(FileDialogRequest::Open, parent); }
    Result ShowSave(QWidget *parent = nullptr) { return Show(FileDialogRequest::Save, parent); }

    // The pairs of a classic filter list: {description, patterns}.
    static QList<QPair<QString, QStringList>> ParseFilter(const QString &filter);
    // The filter list as the name filters of Qt's file dialog.
    static QStringList QtNameFilters(const QString &filter);
    // `name` with the extension the request's rules add (see the file's head).
    static QString WithDefaultExt(const QString &name, const QString &filter, int filterIndex,
                                  const QString &defaultExt);

private:
    Result Show(FileDialogRequest::Kind kind, QWidget *parent);

    QString title_;
    QString fileName_;
    QString filter_;
    int filterIndex_ = 1;
    QString defaultExt_;
    QString initDir_;
    int flags_ = 0;
    int maxFileSize_ = 0;
    bool cancelError_ = false;
};

// Tests: while a responder is installed no dialog opens; every request is
// handed to it.
using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest &)>;
void SetFileDialogResponder(FileDialogResponder responder);

// Answers file dialogs from a queue (cancel when it runs dry) and records every
// request, for the lifetime of the object.
class ScopedFileDialogAnswers {
public:
    explicit ScopedFileDialogAnswers(QList<FileDialogAnswer> answers = {});
    ~ScopedFileDialogAnswers();
    void push(const FileDialogAnswer &answer) { answers_.append(answer); }
    const QList<FileDialogRequest> &requests() const { return requests_; }
    void clear() { requests_.clear(); }
private:
    QList<FileDialogAnswer> answers_;
    QList<FileDialogRequest> requests_;
};
