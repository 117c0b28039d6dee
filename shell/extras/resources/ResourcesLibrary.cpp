// The picture library "resources.dll": it carries the About page's picture as a Qt
// resource, which Qt registers while the library is loaded. It exports nothing.
