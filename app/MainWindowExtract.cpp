// The extraction run's handler.
#include "MainWindow.h"

void MainWindow::PushButton3_Click() {}
