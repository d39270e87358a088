#include "textcolors.h"

#include <QWidget>

#include "vbcolor.h"

void SetTextColors(QWidget *widget, std::uint32_t fore, std::uint32_t back)
{
    // The active and inactive looks only: a disabled control keeps the
    // style's greyed look, as the classic controls grey out.
    QPalette p = widget->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Text, VbColor(fore));
        p.setColor(g, QPalette::ButtonText, VbColor(fore));
        p.setColor(g, QPalette::Base, VbColor(back));
    }
    widget->setPalette(p);
}
