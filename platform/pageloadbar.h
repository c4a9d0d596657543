#pragma once

class QProgressBar;

// The thin bar above a web page that shows how far it has loaded, the same in the program's web
// windows and in the viewer of local pages: 10 pixels high, without text, green on light grey.
// Named "load_progress".
QProgressBar *newPageLoadBar();
