#pragma once

#include <QString>

namespace kelo::testing {

struct GalleryOptions {
    QString qmlUrl; // the gallery window: a `pages` string list and a writable `page`
    QString defaultOutDir; // when no folder is given on the command line
    int settleMs = 400; // time for loaders, pictures and layout to settle on each page
};

// Renders a gallery window page by page to OUTDIR/<page>.png (offscreen) and prints each file's
// path. A window with a `pageProblem()` function is asked on each page what is wrong with it (an
// empty text: nothing). Returns the process exit code: 0 when every page was saved and sound.
int renderGallery(int argc, char *argv[], const GalleryOptions &options);

} // namespace kelo::testing
