// A model folder, which core may not include.
