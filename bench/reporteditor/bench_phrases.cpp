// Typing into the findings field of the report editor with a phrase bank of
// 10,000 phrases: each keystroke runs the phrase look-up (one select through
// the data layer, up to 50 captions, the layout in twips) and the repaint.
// Baseline in the same run, interleaved keystroke by keystroke: a plain
// QPlainTextEdit taking the same keystroke, the same select through bare ODBC
// reading up to 50 names, and 50 QLabel texts set, with the same repaint.
//   bench_phrases [keystrokes]   (default 2000)
// Prints the median and p99 time per keystroke of both and their ratio
// (target: within 1.5, and p99 inside one 16 ms frame).
#include "bareconnection.h"
#include "benchsupport.h"
#include "countedboxes.h"
#include "datarecord.h"
#include "db.h"
#include "demodb.h"
#include "ini.h"
#include "loginstate.h"
#include "msgbox.h"
#include "multilinetextbox.h"
#include "odbcconfig.h"
#include "phraselookup.h"
#include "reportopeners.h"
#include "theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>

namespace {

constexpr int kPhrases = 10000;
constexpr int kAlphabet = 400;   // distinct characters the phrases are made of

QChar Letter(int k) { return QChar(0x4E00 + 37 * k); }

void Key(QWidget *w, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
}

// The bare look-up: one prepared select, up to 50 names into 50 labels.
class Bare {
public:
    explicit Bare(QVector<QLabel *> labels) : link_(kDemoDsn), labels_(std::move(labels))
    {
        SQLAllocHandle(SQL_HANDLE_STMT, link_.handle(), &h_);
        SQLPrepare(h_, (SQLCHAR *)"select * from MR_zymc where name like ? or fl like ?", SQL_NTS);
    }
    ~Bare() { SQLFreeHandle(SQL_HANDLE_STMT, h_); }
    bool ok() const { return link_.ok(); }
    int Lookup(QChar c)
    {
        const QByteArray pattern = (QStringLiteral("%") + c + QStringLiteral("%")).toUtf8();
        SQLLEN len = pattern.size();
        SQLBindParameter(h_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)pattern.constData(), 0, &len);
        SQLBindParameter(h_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)pattern.constData(), 0, &len);
        int n = 0;
        if (SQL_SUCCEEDED(SQLExecute(h_))) {
            char buffer[512];
            while (n < 50 && SQL_SUCCEEDED(SQLFetch(h_))) {
                SQLLEN got = 0;
                SQLGetData(h_, 2, SQL_C_CHAR, buffer, sizeof buffer, &got);
                labels_[n++]->setText(QString::fromUtf8(buffer, got > 0 ? int(std::min<SQLLEN>(got, 511)) : 0));
            }
        }
        SQLFreeStmt(h_, SQL_CLOSE);
        for (int k = n; k < 50; ++k)
            labels_[k]->clear();
        return n;
    }

private:
    BareConnection link_;
    QVector<QLabel *> labels_;
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

double Percentile(QVector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min<int>(v.size() - 1, int(p * v.size()))];
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    QTemporaryDir dir;
    const QString folder = dir.path();
    if (!OpenBenchDatabase(folder, true))
        return 1;
    int boxes = 0;
    CountMessageBoxes(&boxes);

    // The phrase bank: phrases of 4 to 12 characters and a two-letter keyword.
    QRandomGenerator rng(7);
    BeginTransaction();
    ExecuteSql(QStringLiteral("delete from MR_zymc"));
    for (int i = 0; i < kPhrases; ++i) {
        QString name;
        const int n = 4 + int(rng.bounded(9));
        for (int k = 0; k < n; ++k)
            name += Letter(int(rng.bounded(kAlphabet)));
        const QString fl = QString(QChar('a' + int(rng.bounded(26)))) + QChar('a' + int(rng.bounded(26)));
        ExecuteSql(QStringLiteral("insert into MR_zymc (name, fl) values (?, ?)"), {name, fl});
    }
    CommitTransaction();

    const bool all[8] = {true, true, true, true, true, true, true, true};
    Mmain::Session session;   // the editor's session, as main makes it
    SetLoggedInUser(session, QStringLiteral("admin"), QStringLiteral("系统管理员"), all);
    session.SkinId = 1;
    DataRecord *e = OpenDataRecord(DataRecordOpening(session));
    EditorEditSetup(*e);
    e->show();
    e->Text15->setFocus();
    QCoreApplication::processEvents();

    // The bare window: a text box and 50 labels.
    QWidget plain;
    plain.resize(e->size());
    auto *box = new QPlainTextEdit(&plain);
    box->setGeometry(0, 0, 600, 300);
    QVector<QLabel *> labels;
    for (int k = 0; k < 50; ++k) {
        auto *l = new QLabel(&plain);
        l->move(10 + (k % 5) * 110, 310 + (k / 5) * 20);
        labels << l;
    }
    plain.show();
    Bare bare(labels);
    if (!bare.ok()) {
        std::fprintf(stderr, "bare connection failed\n");
        return 1;
    }

    QVector<double> editorMs, bareMs;
    qlonglong shownPhrases = 0, bareRows = 0;
    for (int i = 0; i < keystrokes; ++i) {
        const QChar c = Letter(int(rng.bounded(kAlphabet)));
        QElapsedTimer t;
        t.start();
        Key(e->Text15, c);
        QCoreApplication::processEvents();
        editorMs << t.nsecsElapsed() / 1e6;
        for (QLabel *l : e->Labelzych)
            shownPhrases += l->text().isEmpty() ? 0 : 1;

        t.restart();
        Key(box, c);
        bareRows += bare.Lookup(c);
        QCoreApplication::processEvents();
        bareMs << t.nsecsElapsed() / 1e6;
    }
    delete e;

    const double em = Percentile(editorMs, 0.5), e99 = Percentile(editorMs, 0.99);
    const double bm = Percentile(bareMs, 0.5), b99 = Percentile(bareMs, 0.99);
    std::printf("phrases: %d, keystrokes: %d (message boxes: %d)\n", kPhrases, keystrokes, boxes);
    std::printf("phrases listed per keystroke: editor %.1f, bare %.1f\n", double(shownPhrases) / keystrokes,
                double(bareRows) / keystrokes);
    std::printf("editor keystroke: median %.3f ms, p99 %.3f ms\n", em, e99);
    std::printf("bare keystroke:   median %.3f ms, p99 %.3f ms\n", bm, b99);
    std::printf("ratio: median %.2f, p99 %.2f (target within 1.5; p99 within 16 ms)\n", em / bm, e99 / b99);
    return boxes == 0 ? 0 : 1;
}
