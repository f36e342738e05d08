// updraft in the browser: main() starts the game and returns; the browser drives it from then
// on (requestAnimationFrame), the runtime stays alive after main returns.
#include "web/web_run.h"

int main() { return updraft::web::startWebGame(); }
