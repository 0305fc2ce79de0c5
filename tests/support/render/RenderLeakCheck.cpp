// The leak check of the programs that draw with OpenGL (linked into them only; every other program
// keeps the plain check).

// What Qt 3D and Mesa keep to the end of the process, nothing of ours: Qt 3D's renderer, its OpenGL
// renderer plugin and Mesa's driver; the worker of Qt 3D's download service, deleted later on a thread
// that has ended; and a backend node of Qt 3D's input aspect.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt63DRender.so\n"
           "leak:libopenglrenderer.so\n"
           "leak:*_dri.so\n"
           "leak:Qt3DCore::QDownloadHelperService\n"
           "leak:libQt63DInput.so\n";
}

// Mesa unloads its driver when the display closes, before the leak check runs at exit: the driver's
// allocations would then come from no known library, and no suppression could name them. No library
// is unloaded here (as if opened with RTLD_NODELETE), so the check knows every library it reports on.
extern "C" int dlclose(void*) {
    return 0;
}
