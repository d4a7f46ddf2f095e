// The first run starts as the page loads.
DnaPage.start();
