// SPDX-License-Identifier: GPL-3.0-or-later
// The widget layers' common headers on top of the core ones.
#include "core.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
