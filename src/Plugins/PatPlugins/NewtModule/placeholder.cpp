// Keeps NewtCore non-empty while its pieces are added.
