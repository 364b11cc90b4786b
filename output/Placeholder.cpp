// The results outputs live here.
