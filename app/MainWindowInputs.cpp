// Handlers of the input list: adding files, folders, drops and samples; removing rows.
#include "MainWindow.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>

void MainWindow::PushButton4_Click() {}
void MainWindow::PushButton7_Click() {}
void MainWindow::PushButton8_Click() {}
void MainWindow::PushButton9_Click() {}
void MainWindow::ListView1_KeyDown(QKeyEvent*) {}
void MainWindow::ListView1_DblClick() {}
void MainWindow::ListView1_DragOver(QDragMoveEvent* event)
{
    event->ignore();
}
void MainWindow::ListView1_Drop(QDropEvent* event)
{
    event->ignore();
}
