/*
 * Keeps two process-wide tables of callables, one indexed by command number and one hashed by
 * window name, and packs the list and the session into a window's arguments. An opener has to be
 * installed before its run function finds it; until then a run returns false and nothing opens.
 */
#include "maincommands.h"

#include <QHash>
#include <QPointer>
#include <array>

#include "worklistselection.h"

namespace {
std::array<MainCommandHandler, static_cast<size_t>(MainCommand::Count)> &Handlers()
{
    // Built on the first call, so an installer that runs during another unit's static
    // initialisation already finds the table.
    static std::array<MainCommandHandler, static_cast<size_t>(MainCommand::Count)> handlers;
    return handlers;
}
}  // namespace

void SetMainCommandHandler(MainCommand command, MainCommandHandler handler)
{
    // The index is not checked: `command` must lie below Count, which has no slot.
    Handlers()[static_cast<size_t>(command)] = std::move(handler);
}

bool HasMainCommandHandler(MainCommand command) { return static_cast<bool>(Handlers()[static_cast<size_t>(command)]); }

bool RunMainCommand(MainCommand command, WorklistSelection &list)
{
    // A copy: the opener may replace itself while it runs.
    MainCommandHandler handler = Handlers()[static_cast<size_t>(command)];
    if (!handler)
        return false;
    handler(list);
    return true;
}

namespace {
QHash<QString, WindowOpener> &Openers()
{
    static QHash<QString, WindowOpener> openers;
    return openers;
}
}  // namespace

void SetWindowOpener(const QString &designName, WindowOpener opener)
{
    // An empty function is never stored, so a name present in the hash always has something to
    // call.
    if (opener)
        Openers().insert(designName, std::move(opener));
    else
        Openers().remove(designName);
}

bool HasWindowOpener(const QString &designName) { return Openers().contains(designName); }

bool OpenWindowByName(const QString &designName, QWidget *owner, const WindowArgs &args)
{
    // A copy: the opener may replace itself while it runs.
    const WindowOpener opener = Openers().value(designName);
    if (!opener)
        return false;
    opener(owner, args);
    return true;
}

namespace {
const QString kWorklistArg = QStringLiteral("Worklist");
}  // namespace

void SetWorklistArg(WindowArgs *args, WorklistSelection *list)
{
    // Held weakly: the window handed it on may outlive the list.
    args->insert(kWorklistArg, QVariant::fromValue(QPointer<QObject>(list)));
}

WorklistSelection *WorklistArg(const WindowArgs &args)
{
    // A missing key gives an invalid QVariant and so a null QPointer; a destroyed list gives null
    // as well.
    return qobject_cast<WorklistSelection *>(args.value(kWorklistArg).value<QPointer<QObject>>().data());
}

namespace {
const QString kSessionArg = QStringLiteral("Session");
}  // namespace

void SetSessionArg(WindowArgs *args, const Mmain::Session &session)
{
    // Only the address travels, as an integer, so nothing here notices the session's end.
    args->insert(kSessionArg, QVariant::fromValue(reinterpret_cast<quintptr>(&session)));
}

const Mmain::Session *SessionArg(const WindowArgs &args)
{
    const QVariant v = args.value(kSessionArg);
    return v.isValid() ? reinterpret_cast<const Mmain::Session *>(v.value<quintptr>()) : nullptr;
}
