// Handlers of the results' outputs: text file, spreadsheet, clipboard, clearing and removing.
#include "MainWindow.h"

#include <QKeyEvent>

void MainWindow::PushButton1_Click() {}
void MainWindow::PushButton2_Click() {}
void MainWindow::PushButton5_Click() {}
void MainWindow::PushButton13_Click() {}
void MainWindow::ListView2_KeyDown(QKeyEvent*) {}
