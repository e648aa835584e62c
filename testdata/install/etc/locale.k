language=tt
