// What the page takes from its own file rather than from beside it: nothing
// when served, where the WebAssembly and the player are files of the site.
// The single-file build puts its own version of this module in its place.

// Options for loading the WebAssembly (see loadVandrel), and the repair's
// (see loadRepair).
export const vandrelOptions = {};
export const repairOptions = {};
