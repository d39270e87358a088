// The print settings dialog.
