// Keeps the framework libraries non-empty while their areas are added.
