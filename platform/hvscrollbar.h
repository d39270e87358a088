#pragma once
// The maker's scroll bar: a value from 0 to a maximum, a large step, a back
// colour and a change event. The value always lies within 0 and the maximum
// (a maximum below 0 counts as 0); setting it clamps. Change is raised when
// the value changes, by the user or by code, unless it was set quietly.
#include <QScrollBar>
#include <cstdint>

class HvScrollbar : public QScrollBar {
    Q_OBJECT
public:
    explicit HvScrollbar(Qt::Orientation orientation, QWidget *parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int value);
    // Sets the value without raising Change.
    void SetValueQuietly(int value);
    int Max() const { return maximum(); }
    void SetMax(int max);
    int LargeChange() const { return pageStep(); }
    void SetLargeChange(int step) { setPageStep(step); }
    // Colour value (&HBBGGRR, system colours allowed).
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t color);

signals:
    void Change();

private:
    std::uint32_t backColor_ = 0x8000000F;
    bool quiet_ = false;
};
