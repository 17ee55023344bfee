#pragma once

#include <QMainWindow>

namespace lum::shell {

// The main window: the program's start-up window, open for the whole run.
class lumindul : public QMainWindow {
    Q_OBJECT
public:
    explicit lumindul(QWidget *parent = nullptr);

    static QString caption();
};

} // namespace lum::shell
