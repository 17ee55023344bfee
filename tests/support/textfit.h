#pragma once

// Whether a window shows its captions whole: the object names of the labels,
// buttons, option buttons and check boxes whose one-line text is wider (or
// taller) than the place the window gives it. Word-wrapped labels and labels
// showing a picture are left out. Header-only, for the window tests.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace lum::test {

inline QStringList cutTexts(const QWidget *window)
{
    QStringList cut;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        QSize need;
        if (const auto *l = qobject_cast<const QLabel *>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
                continue;
            need = l->sizeHint();
        } else if (const auto *p = qobject_cast<const QPushButton *>(w)) {
            if (p->text().isEmpty())
                continue;
            // The text and a little of the bevel on either side (the style's
            // own hint asks for a wider button than any text needs).
            need = QSize(p->fontMetrics().horizontalAdvance(p->text()) + 8, p->fontMetrics().height());
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            need = b->sizeHint(); // the box or circle, the gap and the text
        } else {
            continue;
        }
        if (need.width() > w->width() || w->fontMetrics().height() > w->height())
            cut << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                       .arg(w->objectName(), w->property("text").toString())
                       .arg(need.width())
                       .arg(w->fontMetrics().height())
                       .arg(w->width())
                       .arg(w->height());
    }
    return cut;
}

} // namespace lum::test
