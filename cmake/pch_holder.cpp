// An empty source: the target that holds it makes the precompiled header other targets share.
