#pragma once
// The maker's button: a caption and an optional picture on a face painted from
// two face colours, with a text colour, face colours and a border style for
// each of three states (normal, pointer over, pressed). Property names are the
// classic control's: colorfnormal/colorfmove/colorfdown (text),
// colorpnormal/... (first face colour), colortnormal/... (second face colour),
// borderstyleout/borderstylemove/borderstyledown (0 none, 1 a border in
// bordercolor). Colours are colour values (&HBBGGRR, system colours allowed).
#include <QAbstractButton>
#include <QIcon>
#include <cstdint>

class HvButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HvButton(QWidget *parent = nullptr);

    void SetCaption(const QString &caption);
    QString Caption() const { return text(); }
    void SetPicture(const QIcon &picture);
    QIcon Picture() const { return icon(); }
    void SetTipText(const QString &tip);
    QString TipText() const { return toolTip(); }
    // Access letter: Alt+letter clicks the button. Empty for none.
    void SetKeys(const QString &letter);
    QString Keys() const { return keys_; }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    // Layout of picture and caption: style 0 side by side, 1 the picture above
    // the caption; picture share: the percentage of the button's height
    // (style 1) given to the picture. Picture size: setIconSize.
    void SetStyle(int style) { style_ = style; update(); }
    int Style() const { return style_; }
    void SetPictureShare(int percent) { pictureShare_ = percent; update(); }
    int PictureShare() const { return pictureShare_; }
    bool Enabled() const { return isEnabled(); }

#define HV_BUTTON_PROP(name, Name)                                   \
    std::int32_t name() const { return name##_; }                   \
    void set##Name(std::int32_t v)                                  \
    {                                                               \
        if (name##_ != v) {                                         \
            name##_ = v;                                            \
            update();                                               \
        }                                                           \
    }
    HV_BUTTON_PROP(colorfnormal, Colorfnormal)
    HV_BUTTON_PROP(colorfmove, Colorfmove)
    HV_BUTTON_PROP(colorfdown, Colorfdown)
    HV_BUTTON_PROP(colorpnormal, Colorpnormal)
    HV_BUTTON_PROP(colorpmove, Colorpmove)
    HV_BUTTON_PROP(colorpdown, Colorpdown)
    HV_BUTTON_PROP(colortnormal, Colortnormal)
    HV_BUTTON_PROP(colortmove, Colortmove)
    HV_BUTTON_PROP(colortdown, Colortdown)
    HV_BUTTON_PROP(bordercolor, Bordercolor)
    HV_BUTTON_PROP(borderstyleout, Borderstyleout)
    HV_BUTTON_PROP(borderstylemove, Borderstylemove)
    HV_BUTTON_PROP(borderstyledown, Borderstyledown)
#undef HV_BUTTON_PROP

    enum class State { Normal, Move, Down };
    State CurrentState() const;

    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString keys_;
    bool hover_ = false;
    int style_ = 0;
    int pictureShare_ = 50;
    std::int32_t colorfnormal_ = 0, colorfmove_ = 0x80, colorfdown_ = 0x80;
    std::int32_t colorpnormal_ = 0xE0E0E0, colorpmove_ = 0xFFFFFF, colorpdown_ = 0xFFFFFF;
    std::int32_t colortnormal_ = 0xFFFFFF, colortmove_ = 0xE0E0E0, colortdown_ = 0xE0E0E0;
    std::int32_t bordercolor_ = 0x404040;
    std::int32_t borderstyleout_ = 1, borderstylemove_ = 1, borderstyledown_ = 1;
};
