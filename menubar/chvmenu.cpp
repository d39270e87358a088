/*
 * Gives the menu bar and pop-up menus of a host window an owner-drawn look on top of Qt's own
 * menus. Install puts a proxy style on the bar and event filters on the host, the bar, the menus
 * and the application; a pop-up is converted and styled when it is about to show. Converting
 * stores a numeric key on the action and a record under that key in itemDatas_, and measuring,
 * drawing and mnemonics start from the key. The style turns Qt's size and paint requests into
 * OnMeasureItem and OnDrawItem calls. Install with a null window takes styles, keys and filters
 * off again.
 */
#include "chvmenu.h"
#include "menudraw_p.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The key sits on the QAction itself, so an action shown in two menus has one key and one record.
const char *const kKeyProperty = "_hvmenu_key";

// Engines installed on host windows of this thread.
QHash<const QWidget *, Chvmenu *> &Registry()
{
    // Entries are found by address alone, so one must go before its window's address can be used
    // again for another widget.
    static thread_local QHash<const QWidget *, Chvmenu *> registry;
    return registry;
}

// Caption without its mnemonic markers, as it shows.
QString ShownText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // The character after an & is kept without being looked at: "&File" gives "File" and "A &&
        // B" gives "A & B". An & at the very end stays.
        if (s.at(i) == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        out.append(s.at(i));
    }
    return out;
}

// Width of a caption as one line; a tab counts as one space.
int TextWidth(const QFontMetrics &fm, const QString &text)
{
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return fm.horizontalAdvance(ShownText(text));
    return fm.horizontalAdvance(ShownText(text.left(tab))) + fm.horizontalAdvance(QLatin1Char(' '))
           + fm.horizontalAdvance(ShownText(text.mid(tab + 1)));
}

QList<QAction *> ActionsOf(QWidget *menu)
{
    return menu ? menu->actions() : QList<QAction *>();
}

} // namespace

// The style the engine puts on the host's menu bar and on its open pop-ups:
// sizes and drawing of converted items go to the engine, the rest to the
// style the widget had.
class HvMenuStyle : public QProxyStyle {
public:
    HvMenuStyle(Chvmenu *engine, QStyle *base) : QProxyStyle(base), engine_(engine) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
            return 3;   // the pop-up's frame: outline and a 2-pixel band
        // Items must touch each other: BarFreeRect takes the sum of the item widths as the place
        // where the bar's empty part begins, and any spacing or margin would put that place too
        // far left.
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuBarPanelWidth:
        case PM_MenuBarItemSpacing:
        case PM_MenuBarHMargin:
        case PM_MenuBarVMargin:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_Menu_FlashTriggeredItem || hint == SH_Menu_FadeOutOnHide)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuBar)
            return QSize(size.width(), size.height() + 1);   // the line under the bar
        // The pop-up keeps exactly the size worked out from its items and frame, with nothing
        // added by the base style.
        if (type == CT_Menu && qobject_cast<const QMenu *>(widget))
            return size;
        if (type != CT_MenuItem && type != CT_MenuBarItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        QWidget *menu = const_cast<QWidget *>(widget);
        QAction *action = mi ? matchForMeasure(menu, *mi) : nullptr;
        if (!action)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        HvMeasureItem mis;
        mis.itemData = Chvmenu::ItemKey(action);
        mis.menu = menu;
        if (!engine_->OnMeasureItem(mis))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // Bar items get the bar's standard height whatever height was
        // measured; the bar's last row holds the line under them.
        if (type == CT_MenuBarItem)
            return QSize(mis.itemWidth + HvMetrics::OwnerDrawExtra, HvMetrics::CyMenu - 1);
        // The menu adds its widest accelerator to the widest item; the
        // measured widths hold their accelerators already, so the menu ends
        // up as wide as its widest measured item.
        const int width = mis.itemWidth + HvMetrics::OwnerDrawExtra
                          - AcceleratorColumn(qobject_cast<QMenu *>(menu));
        // A zero-wide separator would be dropped by the menu's layout.
        return QSize(qMax(1, width), mis.itemHeight);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QWidget *menu = const_cast<QWidget *>(widget);
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuBarEmptyArea && mi) {
            engine_->PaintMenuBar(*painter, option->rect.width(), option->rect.height());
            return;
        }
        if (element == CE_MenuEmptyArea)
            return;   // the frame painting filled the inside
        if ((element == CE_MenuItem || element == CE_MenuBarItem) && mi) {
            // Qt's paint option does not name the action, so it is found by its rectangle. No
            // match gives key 0, and the item is treated like an unconverted one.
            QAction *action = engine_->actionAt(menu, option->rect);
            const quint32 key = Chvmenu::ItemKey(action);
            const bool isBar = element == CE_MenuBarItem;
            if (key != 0) {
                HvDrawItem dis;
                dis.itemData = key;
                dis.menu = menu;
                dis.hDC = painter;
                int state = 0;
                if (!(option->state & State_Enabled))
                    state |= HvItem::StateGrayed;
                if (isBar) {
                    // Qt marks the bar's current item as Selected and adds Sunken while it is
                    // pressed or its menu is open. Selected alone therefore becomes the hot state,
                    // and both together the selected state.
                    if ((option->state & State_Selected) && (option->state & State_Sunken))
                        state |= HvItem::StateSelected;
                    else if (option->state & State_Selected)
                        state |= HvItem::StateHot;
                } else {
                    if (option->state & State_Selected)
                        state |= HvItem::StateSelected;
                    if (mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked)
                        state |= HvItem::StateChecked;
                }
                dis.itemState = state;
                QRect r = option->rect;
                painter->save();
                if (!isBar) {
                    // Pop-up items are drawn in the coordinates inside the frame.
                    const int fw = pixelMetric(PM_MenuPanelWidth, nullptr, widget);
                    painter->translate(fw, fw);
                    r.translate(-fw, -fw);
                }
                // HvRect's right and bottom lie one past the last pixel, while QRect::right() is
                // left + width - 1, hence the sums. With a 3-pixel frame a pop-up item at (3, 3)
                // arrives as (0, 0), and the painter's translation keeps its place on the screen.
                dis.rcItem = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
                const bool done = engine_->OnDrawItem(dis);
                // The arrow is added just for items the engine drew. For a declined item the
                // painter is restored first and the base style draws it below, in the widget's own
                // coordinates.
                if (done && !isBar && mi->menuItemType == QStyleOptionMenuItem::SubMenu)
                    engine_->DrawSubmenuArrow(*painter, dis);
                painter->restore();
                if (done)
                    return;
            } else if (isBar && !(option->state & State_Selected)) {
                // Bar items left as they are lie under the painted bar.
                const QRect r = option->rect;
                // Paints as if the bar ended at this item. For an item in rows 0 to 23, bottom() +
                // 2 is a bar height of 25: the fill ends at row 23 and the line lands in row 24,
                // just under the item.
                engine_->PaintMenuBar(*painter, r.right() + 1, r.bottom() + 2);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if ((element == PE_PanelMenu || element == PE_FrameMenu) && qobject_cast<const QMenu *>(widget)) {
            engine_->PaintPopupFrame(*painter, option->rect.width(), option->rect.height());
            return;
        }
        // Nothing is painted here, because bar items fill their own background and
        // CE_MenuBarEmptyArea covers the rest.
        if (element == PE_PanelMenuBar)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // The accelerator column the menu reserves: its widest accelerator text.
    static int AcceleratorColumn(const QMenu *menu)
    {
        // QMenu adds this column to its widest item after asking the style, so sizeFromContents
        // takes it off first. An item of 120 pixels, extra included, in a menu whose widest
        // accelerator is 30 is answered with 90, and the menu adds the 30 back. Text after a tab
        // goes before the shortcut, as in MenuText.
        if (!menu)
            return 0;
        const QFontMetrics qfm = menu->fontMetrics();
        int widest = 0;
        for (const QAction *a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            const QString s = a->text();
            const int t = s.indexOf(QLatin1Char('\t'));
            if (t >= 0)
                widest = qMax(widest, qfm.horizontalAdvance(s.mid(t + 1)));
            else if (!a->shortcut().isEmpty())
                widest = qMax(widest, qfm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)));
        }
        return widest;
    }

    // The action a size request is about: the converted action with the same
    // caption and kind (measuring depends on nothing else).
    QAction *matchForMeasure(QWidget *menu, const QStyleOptionMenuItem &mi) const
    {
        const bool sep = mi.menuItemType == QStyleOptionMenuItem::Separator;
        const bool isBar = qobject_cast<QMenuBar *>(menu) != nullptr;
        for (QAction *a : ActionsOf(menu)) {
            if (Chvmenu::ItemKey(a) == 0 || a->isSeparator() != sep)
                continue;
            // Converted separators all measure alike, so the first one will do.
            if (sep)
                return a;
            // The option of a pop-up item carries the accelerator after a tab, so the comparison
            // needs MenuText, which builds the same form. A bar item's option has the plain
            // caption.
            const QString text = isBar ? a->text() : Chvmenu::MenuText(a);
            if (text == mi.text)
                return a;
        }
        return nullptr;
    }

    // Not owned. Install makes the style a child of the engine, so the pointer holds for as long
    // as the style lives.
    Chvmenu *engine_;
};

// Catches the host's pop-up menus as they are polished, before their first
// showing is laid out.
class PolishWatcher : public QObject {
public:
    explicit PolishWatcher(Chvmenu *engine) : QObject(engine), engine_(engine) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, this filter sees every event, hence the cheap test first.
        // It consumes none of them: each path returns false.
        if (event->type() != QEvent::Polish || !watched->isWidgetType())
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        QWidget *host = engine_->hWndHost();
        if (!menu || !host)
            return false;
        // Walking the whole parent chain also finds submenus of submenus and the context menus of
        // child widgets. A menu without a parent is not caught here.
        for (QWidget *w = menu->parentWidget(); w; w = w->parentWidget()) {
            if (w == host) {
                engine_->watchMenu(menu);
                break;
            }
        }
        return false;
    }

private:
    Chvmenu *engine_;
};

Chvmenu::Chvmenu() = default;

Chvmenu::~Chvmenu()
{
    // The style is a child of this object and would be deleted with it, so it has to come off the
    // widgets first.
    if (installed_)
        Install(nullptr, nullptr, true, false);
}

quint32 Chvmenu::ItemKey(const QAction *action)
{
    // ConvertMenu hands out keys from 1 up, so 0 can mean "not converted" for a null action and
    // for one without the property.
    return action ? action->property(kKeyProperty).toUInt() : 0;
}

QString Chvmenu::MenuText(const QAction *action)
{
    QString text = action->text();
    // A tab already in the caption wins over the shortcut. "Save" with the shortcut Ctrl+S becomes
    // "Save\tCtrl+S", while "Save\tF2" stays as it is.
    if (text.indexOf(QLatin1Char('\t')) < 0 && !action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

Chvmenu *Chvmenu::EngineOf(const QWidget *host)
{
    return Registry().value(host, nullptr);
}

QMenuBar *Chvmenu::bar() const
{
    QWidget *host = hWndHost_.data();
    if (!host)
        return nullptr;
    // menuWidget() is read because QMainWindow::menuBar() would create a bar in a window that has
    // none. A menu widget that is not a QMenuBar gives null.
    if (auto *mw = qobject_cast<QMainWindow *>(host))
        return qobject_cast<QMenuBar *>(mw->menuWidget());
    return host->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
}

QMenu *Chvmenu::hCurPopup() const
{
    // Slot nPopupCount_ - 1 holds the innermost open pop-up. A count below 2 means that none is
    // open, since popupOpened starts at 2.
    return nPopupCount_ >= 2 ? popupStack_.value(nPopupCount_ - 1).data() : nullptr;
}

QList<QMenu *> Chvmenu::PopupStack() const
{
    QList<QMenu *> out;
    // Empty slots are passed on as null, slot 0 among them, so callers must expect null entries.
    for (const auto &m : popupStack_)
        out.append(m.data());
    return out;
}

QList<QMenu *> Chvmenu::PopupMenus() const
{
    QList<QMenu *> out;
    for (const auto &m : popupMenus_)
        out.append(m.data());
    return out;
}

void Chvmenu::applyStyle(QWidget *w)
{
    if (!w)
        return;
    // Saving twice would record our own style as the widget's former one, and restoreStyle could
    // then never get rid of it.
    for (const auto &s : savedStyles_)
        if (s.widget == w)
            return;   // ours already
    SavedStyle saved;
    saved.widget = w;
    // WA_SetStyle tells whether the widget had a style set on it. If not, restoreStyle passes
    // null, and the widget goes back to the style it inherits.
    saved.hadOwn = w->testAttribute(Qt::WA_SetStyle);
    saved.style = saved.hadOwn ? w->style() : nullptr;
    savedStyles_.append(saved);
    w->setStyle(style_);
    w->updateGeometry();
    w->update();
}

void Chvmenu::restoreStyle(QWidget *w)
{
    // Runs backwards so that takeAt does not shift entries still to be visited. A widget without
    // an entry is left alone.
    for (int i = savedStyles_.size() - 1; i >= 0; --i) {
        if (savedStyles_.at(i).widget != w)
            continue;
        const SavedStyle saved = savedStyles_.takeAt(i);
        if (w) {
            w->setStyle(saved.hadOwn ? saved.style.data() : nullptr);
            w->updateGeometry();
            w->update();
        }
    }
}

void Chvmenu::watchMenu(QMenu *menu)
{
    // Callers pass QAction::menu() unchecked, so null is normal here. A menu already watched must
    // not be connected again: popupOpened would run twice for one showing and put the menu on the
    // stack twice.
    if (!menu)
        return;
    for (const auto &m : watched_)
        if (m == menu)
            return;
    watched_.append(menu);
    menu->installEventFilter(this);
    // The pop-up is converted just before it is laid out and shown.
    connect(menu, &QMenu::aboutToShow, this, [this, menu]() {
        if (!installed_)
            return;
        // Converted before popupOpened sets the style, so that the items have their keys when the
        // menu next asks for sizes.
        ConvertPopup(menu, 0, false);
        popupOpened(menu);
    });
}

void Chvmenu::unwatchAll()
{
    for (const auto &m : watched_) {
        if (!m)
            continue;
        // The disconnect drops every connection from the menu to this engine. If the aboutToShow
        // one stayed, the next Install would add a second.
        m->removeEventFilter(this);
        disconnect(m, nullptr, this, nullptr);
    }
    watched_.clear();
}

bool Chvmenu::Install(QWidget *wndHandle, const ImageList *ilHandle, bool bColorEmbossed, bool bMainMenu)
{
    if (wndHandle) {
        // Never install twice on one window: an engine still installed there
        // (this one or another) is taken out first.
        if (installed_)
            Install(nullptr, nullptr, true, false);
        if (Chvmenu *other = EngineOf(wndHandle))
            other->Install(nullptr, nullptr, true, false);

        hWndHost_ = wndHandle;
        bColorEmbossed_ = bColorEmbossed;
        installed_ = true;
        Registry().insert(wndHandle, this);
        wndHandle->installEventFilter(this);
        // A window that goes without UnloadMenu leaves no entry behind.
        connect(wndHandle, &QObject::destroyed, this, [this](QObject *gone) {
            Registry().remove(static_cast<QWidget *>(gone));
        });
        // QProxyStyle takes ownership of its base and deletes it, so it gets a fresh style of the
        // same name and not the application's own object.
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        style_ = new HvMenuStyle(this, base);
        style_->setParent(this);

        itemDatas_ = std::make_unique<CItemDatas>();
        popupMenus_.clear();
        barConverted_ = false;
        QMenuBar *menuBar = bar();
        if (menuBar) {
            menuBar->installEventFilter(this);
            // Without bMainMenu the bar still takes the style, but its items have no key and go
            // through drawControl's branch for unconverted items. Its pop-ups are watched and
            // converted either way.
            if (bMainMenu) {
                ConvertMenu(menuBar, 0, false, true, true);
                barConverted_ = true;
            }
            applyStyle(menuBar);
            for (QAction *a : menuBar->actions())
                watchMenu(a->menu());
        }
        // Every pop-up of the window is ours too: its context menus, and
        // those made later (caught when they are first polished, which comes
        // just before they are laid out).
        for (QMenu *m : wndHandle->findChildren<QMenu *>())
            watchMenu(m);
        // A filter on the application is needed because a menu created later cannot carry one of
        // ours before it is known.
        polishWatcher_ = new PolishWatcher(this);
        qApp->installEventFilter(polishWatcher_);
        // After the bar: its items never carry an image.
        if (ilHandle)
            objImageList_ = std::make_unique<ImageList>(*ilHandle);
        return true;
    }

    // Reached with a null wndHandle. The work goes from the pop-ups to the bar to the host, and
    // the style object goes last, when no widget should use it any more. Calling it with nothing
    // installed just drops the records and images.
    if (installed_) {
        QMenuBar *menuBar = bar();
        // Pop-ups still open or converted go back first.
        for (const auto &m : popupStack_)
            if (m)
                restoreStyle(m);
        for (const auto &m : popupMenus_)
            if (m)
                ConvertMenu(m, 0, false, false, false);
        popupStack_.clear();
        // Back below 2, which hCurPopup reads as no open pop-up; a count of 0 stays 0.
        nPopupCount_ = qMin(nPopupCount_, 1);
        unwatchAll();
        delete polishWatcher_;
        polishWatcher_ = nullptr;
        if (menuBar) {
            menuBar->removeEventFilter(this);
            ConvertMenu(menuBar, 0, false, false, true);
            restoreStyle(menuBar);
        }
        // Catches widgets that still have the style but are neither on the stack nor the window's
        // present bar, such as a bar that has since been replaced.
        for (const auto &s : savedStyles_)
            if (s.widget)
                s.widget->setStyle(s.hadOwn ? s.style.data() : nullptr);
        savedStyles_.clear();
        if (hWndHost_) {
            hWndHost_->removeEventFilter(this);
            disconnect(hWndHost_.data(), &QObject::destroyed, this, nullptr);
            Registry().remove(hWndHost_.data());
        }
        // hWndHost_ may already be null here, so entries are also looked up by engine and not just
        // by window.
        for (auto it = Registry().begin(); it != Registry().end();) {
            if (it.value() == this)
                it = Registry().erase(it);
            else
                ++it;
        }
        // A menu command may be unloading us from inside the style's own
        // widgets' event handling: the style goes once that has returned.
        style_->deleteLater();
        style_ = nullptr;
        installed_ = false;
    }
    // Dropped last: ConvertMenu returns at once without itemDatas_, and the keys would then stay
    // on the actions.
    itemDatas_.reset();
    objImageList_.reset();
    return true;
}

void Chvmenu::ConvertMenu(QWidget *hMenu, int nIndex, bool bSysMenu, bool bShowButtons, bool Permanent)
{
    Q_UNUSED(nIndex);
    Q_UNUSED(bSysMenu);
    if (!hMenu || (!qobject_cast<QMenu *>(hMenu) && !qobject_cast<QMenuBar *>(hMenu)))
        return;
    if (!itemDatas_)
        return;
    // With bShowButtons set, actions without a key get a key and a record, and those that have one
    // keep it, so a repeated call picks up just the newly added actions. With it cleared, keys and
    // records are removed.
    for (QAction *action : hMenu->actions()) {
        quint32 key = ItemKey(action);
        if (bShowButtons) {
            if (key == 0) {
                // The same number is the record's key as text and the action's property: with 5
                // records present the next action gets 6 and its record "6".
                key = quint32(itemDatas_->Count() + 1);
                const QString text = MenuText(action);
                auto record = itemDatas_->Add(QString(), 0, 0, QString::number(key));
                if (!record)
                    return;   // a key in use ends this menu's conversion
                action->setProperty(kKeyProperty, key);
                record->setFType(HvItem::OwnerDraw | (action->isSeparator() ? HvItem::Separator : 0));
                record->setSMenuText(text);
                record->setIButton(GetButtonIndex(text));
                // Permanent marks bar items. The record carries it on to OnMeasureItem and
                // OnDrawItem, which choose the bar or pop-up layout by it.
                record->setBMainMenu(Permanent);
            }
            // A pop-up is listed once however often it is shown, so that OnMenuSelect and Install
            // can unconvert it later. Its submenus are just watched here; each is converted when
            // it is about to show itself.
            if (!Permanent) {
                bool known = false;
                for (const auto &m : popupMenus_)
                    known = known || m == hMenu;
                if (!known)
                    popupMenus_.append(qobject_cast<QMenu *>(hMenu));
                if (action->menu())
                    watchMenu(action->menu());
            }
        } else if (key != 0) {
            // An invalid QVariant removes the dynamic property, so ItemKey gives 0 again.
            action->setProperty(kKeyProperty, QVariant());
            itemDatas_->Remove(QString::number(key));
        }
    }
    if (auto *bar = qobject_cast<QMenuBar *>(hMenu)) {
        if (!bShowButtons)
            barItemWidths_.clear();
        bar->updateGeometry();
        bar->update();
    }
}

void Chvmenu::ConvertPopup(QMenu *hMenu, int nIndex, bool bSysMenu)
{
    ConvertMenu(hMenu, nIndex, bSysMenu, true, false);
}

int Chvmenu::GetButtonIndex(const QString &sMenuText) const
{
    if (!objImageList_)
        return -1;
    const int count = objImageList_->Count();
    // Tags count from 1 and button indexes from 0, so a match on tag 3 gives 2. Only the shorter
    // length of the two texts is compared, ignoring case: the tag "&Open" matches the caption
    // "&Open...\tCtrl+O". The first match wins, so the order of the images matters.
    for (int i = 1; i <= count; ++i) {
        const QString tag = objImageList_->Tag(i);
        const int n = qMin(sMenuText.size(), tag.size());
        if (QStringView(tag).left(n).compare(QStringView(sMenuText).left(n), Qt::CaseInsensitive) == 0)
            return i - 1;
    }
    return -1;
}

qint32 Chvmenu::OnMenuChar(QChar nChar, int nFlags, QWidget *hMenu) const
{
    Q_UNUSED(nFlags);
    if (!hMenu || !itemDatas_)
        return 0;
    QAction *highlighted = nullptr;
    if (auto *m = qobject_cast<QMenu *>(hMenu))
        highlighted = m->activeAction();
    else if (auto *b = qobject_cast<QMenuBar *>(hMenu))
        highlighted = b->activeAction();
    QList<int> matches;
    int highlightedPos = 0;
    const QList<QAction *> actions = hMenu->actions();
    const QString typed = QString(nChar).toCaseFolded();
    for (int i = 0; i < actions.size(); ++i) {
        const quint32 key = ItemKey(actions.at(i));
        if (key != 0) {
            auto record = itemDatas_->Item(QString::number(key));
            if (record) {
                const QString text = record->sMenuText();
                // The mnemonic is the character after the first &, compared after case folding, so
                // Shift and Caps Lock make no difference.
                const int p = text.indexOf(QLatin1Char('&'));
                if (p >= 0 && p + 1 < text.size() && QString(text.at(p + 1)).toCaseFolded() == typed)
                    matches.append(i);
            }
        }
        if (actions.at(i) == highlighted)
            highlightedPos = i;
    }
    if (matches.isEmpty())
        return 0;
    // The answer holds a code in the high word and the item's position in the low word. A single
    // match at position 4 gives 2 * 65536 + 4 = 131076, which makes eventFilter run the item; code
    // 3 makes it just highlight one. 0 means that no mnemonic matched.
    if (matches.size() == 1)
        return (2 << 16) | (matches.first() & 0xFFFF);
    const int k = qMax(0, matches.indexOf(highlightedPos));
    return (3 << 16) | (matches.at(k) & 0xFFFF);
}

void Chvmenu::OnMenuSelect(int nItem, int nFlags, QWidget *hMenu)
{
    Q_UNUSED(nItem);
    // Acts just on the call popupClosed makes when no pop-up is left open. The converted pop-ups
    // lose their keys and records and get new ones at their next showing, which is how changed
    // captions, shortcuts and images come through.
    if (nFlags != -1 || hMenu)
        return;
    const auto menus = popupMenus_;
    for (const auto &m : menus)
        if (m)
            ConvertMenu(m, 0, false, false, false);
}

void Chvmenu::popupOpened(QMenu *menu)
{
    // The first pop-up starts a new stack: count 2, menu in slot 1. A submenu opened from it
    // raises the count to 3, the stack grows to 4 slots and the submenu goes into slot 2.
    if (nPopupCount_ <= 1) {
        nPopupCount_ = 2;
        popupStack_ = {nullptr, nullptr, nullptr};
    } else {
        ++nPopupCount_;
        while (popupStack_.size() < nPopupCount_ + 1)
            popupStack_.append(nullptr);
    }
    popupStack_[nPopupCount_ - 1] = menu;
    applyStyle(menu);
}

void Chvmenu::popupClosed(QMenu *menu)
{
    restoreStyle(menu);
    // Just the innermost pop-up lowers the count. If a parent hides before its submenu, the check
    // below resets the count once nothing on the stack is visible.
    if (menu == hCurPopup()) {
        --nPopupCount_;
        popupStack_.resize(nPopupCount_ + 1);
        if (QMenu *parent = hCurPopup())
            parent->update();   // the parent's frame band comes back whole
    }
    bool anyOpen = false;
    for (const auto &m : popupStack_)
        anyOpen = anyOpen || (m && m->isVisible());
    if (!anyOpen && nPopupCount_ > 1) {
        // The end of menu tracking.
        nPopupCount_ = 1;
        popupStack_ = {nullptr, nullptr};
    }
    // Unconverting has to wait until the last pop-up has closed, because a parent still open draws
    // from its records.
    if (nPopupCount_ <= 1)
        OnMenuSelect(0, -1, nullptr);
}

bool Chvmenu::eventFilter(QObject *watched, QEvent *event)
{
    if (!installed_)
        return false;
    if (watched == hWndHost_.data()) {
        // The menu font is cached, so a new host font would not reach the items without this
        // renewal.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
            CreateMenuFont(true);
        return false;
    }
    if (qobject_cast<QMenuBar *>(watched)) {
        // A menu hung on the bar later may have been polished already or have no parent in this
        // window, so PolishWatcher alone could miss it.
        if (event->type() == QEvent::ActionAdded)
            watchMenu(static_cast<QActionEvent *>(event)->action()->menu());
        return false;
    }
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu)
        return false;
    if (event->type() == QEvent::Hide) {
        popupClosed(menu);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QString text = ke->text();
        // Spaces, control characters and Ctrl or Meta combinations stay with the menu's own
        // handling. Alt and Shift may be held.
        if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace()
            || (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const qint32 answer = OnMenuChar(text.at(0), 0, menu);
        if (answer == 0)
            return false;   // the menu's own handling
        QAction *action = menu->actions().value(answer & 0xFFFF);
        if (!action)
            return false;
        menu->setActiveAction(action);
        if ((answer >> 16) == 2) {
            // The Return press lets the menu itself trigger the action or open its submenu. It
            // passes through this filter again, but the event is built without text, so the length
            // test above lets it go on to the menu.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        }
        return true;
    }
    return false;
}

QAction *Chvmenu::actionAt(QWidget *menu, const QRect &rect) const
{
    // Qt puts the same rectangle into the paint option that actionGeometry returns, so an exact
    // comparison is enough.
    if (auto *m = qobject_cast<QMenu *>(menu)) {
        for (QAction *a : m->actions())
            if (m->actionGeometry(a) == rect)
                return a;
    } else if (auto *b = qobject_cast<QMenuBar *>(menu)) {
        for (QAction *a : b->actions())
            if (b->actionGeometry(a) == rect)
                return a;
    }
    return nullptr;
}

QFont Chvmenu::CreateMenuFont(bool renew)
{
    if (renew || !hasMenuFont_) {
        const QFont hostFont = hWndHost_ ? hWndHost_->font() : QApplication::font();
        QFont f(hostFont.family());
        // pixelSize() is -1 for a font set in points, so exactly one of the two sizes is copied.
        // Family, size and weight are taken over; italics and underlining are not.
        if (hostFont.pixelSize() > 0)
            f.setPixelSize(hostFont.pixelSize());
        else
            f.setPointSizeF(hostFont.pointSizeF());
        f.setWeight(hostFont.weight());
        hMenuFont_ = f;
        hasMenuFont_ = true;
    }
    return hMenuFont_;
}

bool Chvmenu::OnMeasureItem(HvMeasureItem &mis)
{
    if (mis.CtlType != HvItem::CtlTypeMenu || mis.itemData == 0 || !itemDatas_)
        return false;
    auto record = itemDatas_->Item(QString::number(mis.itemData));
    if (!record)
        return false;
    // The layout needs no width from a separator: 0 is returned here, and sizeFromContents makes
    // sure that the final width is at least 1.
    if (record->fType() & HvItem::Separator) {
        mis.itemWidth = 0;
        mis.itemHeight = HvMetrics::CyMenu / 2;
        return true;
    }
    // This must be the same choice of font as in DrawItemText, or captions would not fit the width
    // measured for them.
    const QFont font = SetFont ? CreateMenuFont(false)
                               : (mis.menu ? mis.menu->font() : QApplication::font());
    const int w = TextWidth(QFontMetrics(font), record->sMenuText());
    mis.itemHeight = ItemHeight;
    if (!record->bMainMenu()) {
        // With a caption of 100 pixels, a BitmapWidth of 16 and a CxMenuCheck of 15 this gives 100
        // + 32 + 14 - 15 = 131, before sizeFromContents adds OwnerDrawExtra.
        mis.itemWidth = w + 2 * BitmapWidth + 14 - HvMetrics::CxMenuCheck;
    } else {
        mis.itemWidth = w;
        // Each bar item counts once, however often it is measured.
        barItemWidths_.insert(mis.itemData, w + HvMetrics::OwnerDrawExtra);
        // Items of 50 and 60 pixels, extras included, sum to 110. Measuring the first one again
        // replaces its entry, and the sum stays 110. The largest sum so far is kept as the left
        // edge of the bar's free part.
        int sum = 0;
        for (int v : barItemWidths_)
            sum += v;
        nBarItemsWidth_ = qMax(nBarItemsWidth_, sum);
    }
    return true;
}

void Chvmenu::DrawItemText(QPainter &dc, const HvRect &r, const QString &text, OleColor color,
                           bool alignLeft, const QFont &baseFont)
{
    QString left = text;
    QString right;
    // Caption and accelerator are drawn into the same rectangle, the accelerator against its right
    // edge. They keep apart because TextWidth counted both halves and a space when the item was
    // measured.
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        right = text.mid(tab + 1);
        left = text.left(tab);
    }
    dc.save();
    dc.setPen(HvDraw::RgbAsIs(color));
    dc.setFont(SetFont ? CreateMenuFont(false) : baseFont);
    const QRect rect(r.left, r.top, r.width(), r.height());
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic
                      | (alignLeft ? Qt::AlignLeft : Qt::AlignHCenter);
    dc.drawText(rect, flags, left);
    if (!right.isEmpty())
        dc.drawText(rect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignRight | Qt::TextShowMnemonic,
                    right);
    dc.restore();
}

bool Chvmenu::OnDrawItem(const HvDrawItem &dis)
{
    if (dis.itemData == 0 || dis.CtlType != HvItem::CtlTypeMenu || !dis.hDC || !itemDatas_)
        return false;
    bool selected = dis.itemState & HvItem::StateSelected;
    const bool grayed = dis.itemState & HvItem::StateGrayed;
    const bool checked = dis.itemState & HvItem::StateChecked;
    const bool hot = dis.itemState & HvItem::StateHot;
    // A grayed item does not take the selection: it keeps its grayed look.
    if (grayed && selected)
        selected = false;
    auto record = itemDatas_->Item(QString::number(dis.itemData));
    if (!record)
        return true;   // not ours any more: left as it is
    QPainter &dc = *dis.hDC;
    const HvRect rc = dis.rcItem;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const int IH = ItemHeight, BW = BitmapWidth;
    const bool popup = !record->bMainMenu();

    // Normal items paint the image column, IH pixels wide, and the text column. A grayed item lies
    // on the same two columns painted by PaintPopupFrame, and a selected one gets its fill further
    // down.
    if (popup && !grayed && !selected) {
        HvDraw::FillRectOle(dc, {L, T, IH, B}, ColorLeft);
        HvDraw::FillRectOle(dc, {L + IH, T, R, B}, ColorRight);
    }
    nIconSize_ = BW;
    if (record->fType() & HvItem::Separator) {
        // The line starts one pixel right of the image column at half the item's height: row 5 for
        // an item 10 pixels high. A separator needs nothing of what follows.
        HvDraw::DrawEdge(dc, {L + IH + 1, T + (B - T) / 2, R, B}, 6, 2);
        return true;
    }
    // Centres the image in a square cell of side IH. With IH 24 and BW 16 it starts 4 pixels in
    // from the left and from the top.
    const int x0 = L + IH / 2 - BW / 2;
    const int y0 = T + (IH - BW) / 2;
    const int iButton = objImageList_ ? record->iButton() : -1;
    // Tells whether the image column has content of its own. With border styles 4 and 5 the
    // highlight then starts right of that column and does not run across the whole item.
    bool drawn = false;
    if (iButton >= 0) {
        drawn = true;
        if (grayed) {
            HvDraw::DrawDisabledImage(dc, *objImageList_, iButton, x0, y0, bColorEmbossed_);
        } else if (!selected && !checked) {
            objImageList_->Draw(dc, iButton, x0, y0);
        } else {
            const HvRect cell{L, T, L + IH, T + IH};
            HvDraw::FillRectOle(dc, cell, ColorLeftSel);
            if (selected && BorderSytleSel == 4)
                HvDraw::DrawEdge(dc, cell, 4, 15);
            else if (selected && BorderSytleSel == 5)
                HvDraw::DrawEdge(dc, cell, 2, 15);
        }
    } else if (checked) {
        drawn = true;
        if (!selected)
            DrawPic(dc, SelIcon, y0, x0, BW, BW, nIconSize_, nIconSize_);
    }

    // A bar item has to lay down its own background, since the style paints no panel under the
    // bar.
    if (!popup && !selected) {
        if (MenuBarJB)
            HvDraw::PaintBarGradient(dc, rc, MenuBarcolA, MenuBarcolB);
        else
            HvDraw::FillRectOle(dc, rc, MenuBarcolA);
    }

    // Pop-up text starts 4 pixels right of the image column and ends 8 before the right edge: with
    // L 0, IH 24 and R 200 it runs from 28 to 192. Bar text is centred over the full item.
    HvRect textRect = popup ? HvRect{L + IH + 4, T + 1, R - 8, B + 1} : HvRect{L, T + 1, R, B + 1};
    // In a pop-up a grayed item never gets here, because selected was cleared above. A bar item
    // under the mouse does, grayed or not.
    if ((!grayed && selected) || (!popup && hot)) {
        HvRect S = rc;
        if (drawn && (BorderSytleSel == 4 || BorderSytleSel == 5))
            S.left = L + IH + 1;
        if (!popup && selected) {
            HvRect open = rc;
            open.top += 1;
            if (MenuBarJB)
                HvDraw::PaintBarGradient(dc, open, MenuBarcolA, MenuBarcolB);
            else
                HvDraw::FillRectOle(dc, open, MenuBarcolB);
            HvDraw::DrawEdge(dc, open, 2, 15);
            // One pixel right and down from the closed position, so the caption looks pressed in
            // while the menu is open.
            textRect = {L + 1, T + 2, R, B + 2};
        } else {
            if (!popup && hot)
                S.top += 1;
            // A value outside 0 to 4 leaves the highlight unfilled, and one outside 1 to 5 in the
            // next switch draws no border. What was painted before then shows through.
            switch (ColSytleSel) {
            case 0: HvDraw::FillRectOle(dc, S, ColorRightSel); break;
            case 1: HvDraw::GradientLeftRight(dc, S, ColorRightSel, Colorjb); break;
            case 2: HvDraw::GradientTopBottom(dc, S, ColorRightSel, Colorjb); break;
            case 3:
                HvDraw::FillRectOle(dc, S, Colorjb);
                HvDraw::GradientTopBottomToMiddle(dc, S, ColorRightSel, Colorjb);
                break;
            case 4:
                HvDraw::FillRectOle(dc, S, Colorjb);
                HvDraw::GradientLeftRightToMiddle(dc, S, ColorRightSel, Colorjb);
                break;
            default: break;
            }
            switch (BorderSytleSel) {
            case 1: case 4: case 5: HvDraw::FrameRect(dc, S, BorderColor); break;
            case 2: HvDraw::DrawEdge(dc, S, 4, 15); break;
            case 3: HvDraw::DrawEdge(dc, S, 2, 15); break;
            default: break;
            }
            // Drawn after the highlight, which may cover the image column. The shadow takes the
            // image's normal place and the image moves one pixel up and left, so it looks raised.
            // A checked item shows SelIcon here, not its own image.
            if (!checked && iButton >= 0) {
                HvDraw::DrawImageShadow(dc, *objImageList_, iButton, x0, y0, bColorEmbossed_, ColorShadow);
                objImageList_->Draw(dc, iButton, x0 - 1, y0 - 1);
            } else if (checked && !SelIcon.IsEmpty()) {
                DrawICOshadow(dc, SelIcon, y0 + 1, x0 + 1, nIconSize_, nIconSize_);
                DrawPic(dc, SelIcon, y0 - 1, x0 - 1, nIconSize_, nIconSize_, nIconSize_, nIconSize_);
            }
        }
    }

    const QFont font = dis.menu ? dis.menu->font() : QApplication::font();
    const OleColor color = TextColour(dis.itemState, popup);
    // A grayed caption is drawn twice, first one pixel right and down and then in place on top,
    // which gives the engraved look. The other order would put the offset copy over the caption.
    if (grayed)
        DrawItemText(dc, HvDraw::OffsetRectBy(textRect, 1, 1), record->sMenuText(),
                     HvDraw::TranslateColor(0x80000014), popup, font);
    DrawItemText(dc, textRect, record->sMenuText(), color, popup, font);
    return true;
}

OleColor Chvmenu::TextColour(int itemState, bool popup) const
{
    // This gets the raw state, so graying has to be put before selection here as well. An open bar
    // item is selected but neither in a pop-up nor hot, and it keeps ColorFore because it is
    // filled with the bar's colours.
    const bool grayed = itemState & HvItem::StateGrayed;
    const bool selected = (itemState & HvItem::StateSelected) && !grayed;
    if (grayed)
        return 0x808080;
    if ((popup && selected) || (itemState & HvItem::StateHot))
        return ColorForeSel;
    return ColorFore;
}

void Chvmenu::DrawSubmenuArrow(QPainter &dc, const HvDrawItem &dis) const
{
    // The system draws this arrow after an item with a submenu, in the colour
    // the item's text was drawn in.
    const HvRect r = dis.rcItem;
    // For an item 200 wide and 24 high at the origin the centre is (191, 12) and the corners are
    // (189, 8), (193, 12) and (189, 16), a triangle pointing right.
    const int cx = r.right - 9, cy = r.top + r.height() / 2;
    const QPoint tri[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(HvDraw::RgbAsIs(TextColour(dis.itemState, true)));
    dc.setBrush(HvDraw::RgbAsIs(TextColour(dis.itemState, true)));
    dc.drawPolygon(tri, 3);
    dc.restore();
}

HvRect Chvmenu::BarFreeRect(int barWidth, int barHeight) const
{
    // Limited to the bar's width, so items wider than the bar leave an empty rectangle and not a
    // reversed one. A bar of 400 by 25 with 110 pixels of items gives 110 to 400 and rows 0 to 23;
    // row 24 is kept for the line.
    const int left = nBarItemsWidth_ > barWidth ? barWidth : nBarItemsWidth_;
    return {left, 0, barWidth, barHeight - 1};
}

void Chvmenu::PaintMenuBar(QPainter &dc, int barWidth, int barHeight)
{
    const HvRect free = BarFreeRect(barWidth, barHeight);
    if (MenuBarJB)
        HvDraw::PaintBarGradient(dc, free, MenuBarcolA, MenuBarcolB);
    else
        HvDraw::FillRectOle(dc, free, MenuBarcolA);
    // The line runs the full width, under the items too, which end one row above the bar's bottom.
    HvDraw::FillRectOle(dc, {0, free.bottom, barWidth, free.bottom + 1}, MenuLineCol);
}

void Chvmenu::PaintPopupFrame(QPainter &dc, int W, int H)
{
    // The 3 is the frame width the style reports as PM_MenuPanelWidth, and the two must agree.
    // OnDrawItem works inside that frame, so its column edge at ItemHeight falls on this X: 24 + 3
    // = 27.
    const int X = ItemHeight + 3;
    // The flat look runs both columns up to the outline. Otherwise pixels 1 and 2 on each side
    // stay as a band in MenuBorderColB, and the columns start at 3.
    if (MenuFlat) {
        HvDraw::FillRectOle(dc, {1, 1, X, H - 1}, ColorLeft);
        HvDraw::FillRectOle(dc, {X, 1, W - 1, H - 1}, ColorRight);
    } else {
        HvDraw::FillRectOle(dc, {1, 1, W - 1, H - 1}, MenuBorderColB);
        HvDraw::FillRectOle(dc, {3, 3, X, H - 3}, ColorLeft);
        HvDraw::FillRectOle(dc, {X, 3, W - 3, H - 3}, ColorRight);
    }
    HvDraw::FrameRect(dc, {0, 0, W, H}, MenuBorderColA);
}

void Chvmenu::DrawPic(QPainter &hdcmb, const StdPicture &picture, int lTop, int lLeft, int lwidth,
                      int lheight, int Picx, int Picy) const
{
    // The parameters take top before left, so callers pass y0 before x0. A bitmap's Picx by Picy
    // pixels are scaled to lwidth by lheight, while an icon is drawn at Picx by Picy and ignores
    // the other two sizes. Any other picture type draws nothing.
    if (picture.Type == StdPicture::Bitmap) {
        hdcmb.drawPixmap(QRect(lLeft, lTop, lwidth, lheight), picture.bitmap, QRect(0, 0, Picx, Picy));
    } else if (picture.Type == StdPicture::Icon) {
        hdcmb.drawPixmap(QRect(lLeft, lTop, Picx, Picy), picture.icon.pixmap(QSize(Picx, Picy)));
    }
}

void Chvmenu::DrawICOshadow(QPainter &hdcmb, const StdPicture &picture, int lTop, int lLeft, int lwidth,
                            int lheight) const
{
    if (lwidth <= 0 || lheight <= 0)
        return;
    // The picture goes onto a white canvas, so the transparent parts of an icon stay white in the
    // mask handed to MaskBlit, which gets the shadow colour separately.
    QImage mem(lwidth, lheight, QImage::Format_RGB32);
    mem.fill(Qt::white);
    {
        // Lives in its own block so that painting on mem has ended before MaskBlit reads it.
        QPainter p(&mem);
        if (picture.Type == StdPicture::Icon)
            p.drawPixmap(QRect(0, 0, lwidth, lheight), picture.icon.pixmap(QSize(lwidth, lheight)));
        else if (picture.Type == StdPicture::Bitmap)
            p.drawPixmap(0, 0, picture.bitmap);   // its own pixels form the mask
    }
    HvDraw::MaskBlit(hdcmb, mem, lLeft, lTop, HvDraw::RgbAsIs(ColorShadow));
}
