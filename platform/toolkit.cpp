// Placeholder translation unit until the toolkit side lands.
