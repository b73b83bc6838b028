"""Kelo artwork generators: every picture under assets/ (except fonts) is written by these modules."""
