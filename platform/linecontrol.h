#pragma once
// The classic line control drawn straight on a form: a one-pixel strip in its
// line colour (colour value, system colours allowed).
#include <QRect>
#include <cstdint>

class QWidget;

QWidget *MakeLine(QWidget *parent, const QRect &geometry, std::uint32_t color);
void SetLineColor(QWidget *line, std::uint32_t color);
