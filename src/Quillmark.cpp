// The export list of libquillmark.so. The exported functions themselves live in the report
// service; the linker version script (Quillmark.map) makes exactly them visible.
