// The signatures page and the signature editor as a user clicks them offscreen.
