<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ruota</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Mostra l&apos;aiuto sulle opzioni della riga di comando.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Mostra le informazioni sulla versione.</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opzione sconosciuta &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>l&apos;opzione &apos;%1&apos; non accetta valori</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>l&apos;opzione &apos;%1&apos; richiede un valore</translation>
    </message>
    <message>
        <source>one SOURCE at a time, not %1</source>
        <translation>una sola SOURCE alla volta, non %1</translation>
    </message>
    <message>
        <source>SOURCE needs a file, not &apos;&apos;</source>
        <translation>SOURCE richiede un file, non &apos;&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a file</source>
        <translation>l&apos;opzione &apos;%1&apos; richiede un file</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3, not &apos;%4&apos;</source>
        <translation>%1 accetta un numero intero da %2 a %3, non &apos;%4&apos;</translation>
    </message>
    <message>
        <source>%1 and %2 exclude each other</source>
        <translation>%1 e %2 si escludono a vicenda</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 richiede %2</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>memoria insufficiente</translation>
    </message>
    <message>
        <source>overflow</source>
        <translation>valore fuori dai limiti (overflow)</translation>
    </message>
    <message>
        <source>a frame is written as a .gif or a .png</source>
        <translation>un fotogramma si scrive come .gif o .png</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>errore di scrittura</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>errore di scrittura: %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Usare &apos;%1 --help&apos; per maggiori informazioni.</translation>
    </message>
    <message>
        <source>cannot open the window: no display; --export works without one</source>
        <translation>impossibile aprire la finestra: nessuno schermo; --export funziona anche senza</translation>
    </message>
    <message>
        <source>%1: Qt&apos;s Italian catalogue is missing; its dialogs and buttons speak English</source>
        <translation>%1: manca il catalogo italiano di Qt; i suoi dialoghi e pulsanti parlano inglese</translation>
    </message>
    <message>
        <source>internal error; nothing was written</source>
        <translation>errore interno; non è stato scritto nulla</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>errore imprevisto</translation>
    </message>
    <message>
        <source>damaged picture data (%1)</source>
        <translation>dati dell&apos;immagine danneggiati (%1)</translation>
    </message>
    <message>
        <source>%1 claims %2 bytes, more than the %3 left in the file</source>
        <translation>%1 dichiara %2 byte, più dei %3 che restano nel file</translation>
    </message>
    <message>
        <source>it declares %1 pixels, more than its %2 bytes of pixel data can hold</source>
        <translation>dichiara %1 pixel, più di quanti ne possano contenere i suoi %2 byte di dati dei pixel</translation>
    </message>
    <message>
        <source>the picture is %1 pixels, too large to read as %2</source>
        <translation>l&apos;immagine è di %1 pixel, troppo grande da leggere come %2</translation>
    </message>
    <message>
        <source>its unnamed chunk</source>
        <translation>il suo blocco senza nome</translation>
    </message>
    <message>
        <source>its %1 chunk</source>
        <translation>il suo blocco %1</translation>
    </message>
    <message>
        <source>its %1 segment</source>
        <translation>il suo segmento %1</translation>
    </message>
    <message>
        <source>an arithmetic-coded JPEG</source>
        <translation>JPEG a codifica aritmetica</translation>
    </message>
    <message>
        <source>a progressive JPEG</source>
        <translation>JPEG progressivo</translation>
    </message>
    <message>
        <source>a JPEG of several scans</source>
        <translation>JPEG a più scansioni</translation>
    </message>
    <message>
        <source>its header</source>
        <translation>la sua intestazione</translation>
    </message>
    <message>
        <source>a run-length coded BMP</source>
        <translation>BMP a codifica run-length</translation>
    </message>
    <message>
        <source>its directory lists %1 pictures, more than the file holds</source>
        <translation>il suo indice elenca %1 immagini, più di quante il file ne contenga</translation>
    </message>
    <message>
        <source>its picture %1</source>
        <translation>la sua immagine %1</translation>
    </message>
    <message>
        <source>%1 starts at byte %2, past the end of the file</source>
        <translation>%1 inizia al byte %2, oltre la fine del file</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>non è stato possibile scrivere il file</translation>
    </message>
    <message>
        <source>the encoder is already in use</source>
        <translation>il codificatore è già in uso</translation>
    </message>
    <message>
        <source>a GIF picture is 1 to 65535 pixels wide and high</source>
        <translation>un&apos;immagine GIF è larga e alta da 1 a 65535 pixel</translation>
    </message>
    <message>
        <source>a frame lies outside the picture</source>
        <translation>un fotogramma esce dall&apos;immagine</translation>
    </message>
    <message>
        <source>a frame is not an 8-bit picture of the animation&apos;s size</source>
        <translation>un fotogramma non è un&apos;immagine a 8 bit delle dimensioni dell&apos;animazione</translation>
    </message>
    <message>
        <source>the encoder could not start</source>
        <translation>non è stato possibile avviare il codificatore</translation>
    </message>
    <message>
        <source>no memory for the palette</source>
        <translation>memoria insufficiente per la tavolozza</translation>
    </message>
    <message>
        <source>the screen could not be written</source>
        <translation>non è stato possibile scrivere lo schermo logico</translation>
    </message>
    <message>
        <source>the loop extension could not be written</source>
        <translation>non è stato possibile scrivere l&apos;estensione di ripetizione</translation>
    </message>
    <message>
        <source>a frame&apos;s control block could not be written</source>
        <translation>non è stato possibile scrivere il blocco di controllo di un fotogramma</translation>
    </message>
    <message>
        <source>a frame could not be written</source>
        <translation>non è stato possibile scrivere un fotogramma</translation>
    </message>
    <message>
        <source>the file could not be finished</source>
        <translation>non è stato possibile completare il file</translation>
    </message>
    <message>
        <source>%1 (giflib error %2)</source>
        <translation>%1 (errore %2 di giflib)</translation>
    </message>
    <message>
        <source>the picture is %1 pixels; the largest source this program turns as stored is 256x256</source>
        <translation>l&apos;immagine è di %1 pixel; la sorgente più grande che questo programma ruota così com&apos;è è di 256x256</translation>
    </message>
    <message>
        <source>cannot write: %1</source>
        <translation>impossibile scrivere: %1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>non è un file regolare</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>il file è vuoto</translation>
    </message>
    <message>
        <source>the picture is %1 pixels, more than the 64 MiB this program takes</source>
        <translation>l&apos;immagine è di %1 pixel, più dei 64 MiB che questo programma accetta</translation>
    </message>
    <message>
        <source>not a GIF file</source>
        <translation>non è un file GIF</translation>
    </message>
    <message>
        <source>the picture has no pixels (its width or height is 0)</source>
        <translation>l&apos;immagine non ha pixel (la sua larghezza o altezza è 0)</translation>
    </message>
    <message>
        <source>the file holds no picture</source>
        <translation>il file non contiene alcuna immagine</translation>
    </message>
    <message>
        <source>the file ends before the picture does</source>
        <translation>il file finisce prima dell&apos;immagine</translation>
    </message>
    <message>
        <source>LZW code size out of range</source>
        <translation>dimensione del codice LZW fuori dai limiti</translation>
    </message>
    <message>
        <source>No screen descriptor detected</source>
        <translation>nessun descrittore dello schermo trovato</translation>
    </message>
    <message>
        <source>No Image Descriptor detected</source>
        <translation>nessun descrittore d&apos;immagine trovato</translation>
    </message>
    <message>
        <source>Neither global nor local color map</source>
        <translation>nessuna tavolozza, né globale né locale</translation>
    </message>
    <message>
        <source>Wrong record type detected</source>
        <translation>trovato un tipo di blocco errato</translation>
    </message>
    <message>
        <source>Number of pixels bigger than width * height</source>
        <translation>numero di pixel maggiore di larghezza * altezza</translation>
    </message>
    <message>
        <source>Image is defective, decoding aborted</source>
        <translation>immagine difettosa, decodifica interrotta</translation>
    </message>
    <message>
        <source>Image EOF detected before image complete</source>
        <translation>i dati dell&apos;immagine finiscono prima che l&apos;immagine sia completa</translation>
    </message>
    <message>
        <source>the image declares %1 pixels, more than its %2 bytes of pixel data can hold</source>
        <translation>l&apos;immagine dichiara %1 pixel, più di quanti ne possano contenere i suoi %2 byte di dati dei pixel</translation>
    </message>
    <message>
        <source>giflib error %1</source>
        <translation>errore %1 di giflib</translation>
    </message>
    <message>
        <source>unable to read image data</source>
        <translation>impossibile leggere i dati dell&apos;immagine</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>errore sconosciuto</translation>
    </message>
    <message>
        <source>not enough memory for the picture</source>
        <translation>memoria insufficiente per l&apos;immagine</translation>
    </message>
    <message>
        <source>the picture has no palette; a picture turned as stored is a palette picture (a GIF, or a PNG or BMP with a palette)</source>
        <translation>l&apos;immagine non ha tavolozza; un&apos;immagine ruotata così com&apos;è è un&apos;immagine a tavolozza (una GIF, o una PNG o BMP con tavolozza)</translation>
    </message>
    <message>
        <source>the picture is %1 pixels, too large to read</source>
        <translation>l&apos;immagine è di %1 pixel, troppo grande da leggere</translation>
    </message>
    <message>
        <source>not enough memory to load the picture</source>
        <translation>memoria insufficiente per caricare l&apos;immagine</translation>
    </message>
    <message>
        <source>cannot write: the PNG writer failed</source>
        <translation>impossibile scrivere: la scrittura del PNG non è riuscita</translation>
    </message>
    <message>
        <source>is an input of this export; it is never written</source>
        <translation>è uno dei file letti da questa esportazione; non viene mai scritto</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permesso negato</translation>
    </message>
    <message>
        <source>is a directory, not a picture file</source>
        <translation>è una directory, non un file d&apos;immagine</translation>
    </message>
    <message>
        <source>file not found; did you mean %1?</source>
        <translation>file non trovato; forse si intendeva %1?</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>file non trovato</translation>
    </message>
    <message>
        <source>the file is too large to be a picture this program can take</source>
        <translation>il file è troppo grande per essere un&apos;immagine che questo programma possa accettare</translation>
    </message>
    <message>
        <source>RUOTA_SWEEP_PACE=%1 is not known (only &quot;none&quot; is); the sweep keeps to the display&apos;s refresh</source>
        <translation>RUOTA_SWEEP_PACE=%1 non è noto (è noto solo &quot;none&quot;); la rotazione automatica segue l&apos;aggiornamento dello schermo</translation>
    </message>
    <message>
        <source>With --spin: every N-th angle index (1, 1 + N, ...), 255 / N frames; N divides 255: 1, 3, 5, 15, 17, 51 or 85 (default 1).</source>
        <translation>Con --spin: un indice d&apos;angolo ogni N (1, 1 + N, ...), 255 / N fotogrammi; N divide 255: 1, 3, 5, 15, 17, 51 o 85 (predefinito 1).</translation>
    </message>
    <message>
        <source>With --spin: turn clockwise, the same frames in reverse order.</source>
        <translation>Con --spin: ruota in senso orario, gli stessi fotogrammi in ordine inverso.</translation>
    </message>
    <message>
        <source>Turn SOURCE at N pixels on its longer side, a whole number from %1 to %2, larger or smaller than its own (default: its own size, up to %3). Needs a SOURCE; not with --as-stored.</source>
        <translation>Ruota SOURCE a N pixel sul lato più lungo, un numero intero da %1 a %2, più grande o più piccolo del suo (predefinito: la sua dimensione, fino a %3). Richiede SOURCE; non con --as-stored.</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 o %2</translation>
    </message>
    <message>
        <source>%1 takes %2 (a divisor of 255), not &apos;%3&apos;</source>
        <translation>%1 accetta %2 (un divisore di 255), non &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1 needs a SOURCE</source>
        <translation>%1 richiede SOURCE</translation>
    </message>
    <message>
        <source>%1: scaled from %2 to %3 to fit the screen</source>
        <translation>%1: ridimensionata da %2 a %3 per entrare nello schermo</translation>
    </message>
    <message>
        <source>%1: scaled from %2 to %3, the default size (--size N for another)</source>
        <translation>%1: ridimensionata da %2 a %3, la dimensione predefinita (--size N per un&apos;altra)</translation>
    </message>
    <message>
        <source>writing %1: %2 of %3 frames</source>
        <translation>scrittura di %1: %2 di %3 fotogrammi</translation>
    </message>
    <message>
        <source>wrote %1: %2 frames, %3</source>
        <translation>scritto %1: %2 fotogrammi, %3</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1.%2 GB</source>
        <translation>%1,%2 GB</translation>
    </message>
    <message>
        <source>%1.%2 kB</source>
        <translation>%1,%2 kB</translation>
    </message>
    <message>
        <source>%1.%2 MB</source>
        <translation>%1,%2 MB</translation>
    </message>
    <message>
        <source>%1: at %2, as asked, its turn passes the edges of the %3 canvas</source>
        <translation>%1: a %2, come chiesto, la sua rotazione esce dai bordi della tela di %3</translation>
    </message>
    <message>
        <source>%1: scaled from %2 to %3 to fit the canvas</source>
        <translation>%1: ridimensionata da %2 a %3 per entrare nella tela</translation>
    </message>
    <message>
        <source>%1: scaled from %2 (%3 asked) to %4 to fit the screen</source>
        <translation>%1: ridimensionata da %2 (chiesta %3) a %4 per entrare nello schermo</translation>
    </message>
    <message>
        <source>The picture to turn: %1.</source>
        <translation>L&apos;immagine da ruotare: %1.</translation>
    </message>
    <message>
        <source>its picture data do not inflate: %1</source>
        <translation>i suoi dati d&apos;immagine non si decomprimono: %1</translation>
    </message>
    <message>
        <source>%1 comes first, not a header of 13 bytes</source>
        <translation>%1 viene per primo, non un&apos;intestazione di 13 byte</translation>
    </message>
    <message>
        <source>a header of %1 bytes</source>
        <translation>un&apos;intestazione di %1 byte</translation>
    </message>
    <message>
        <source>%1 does not match its CRC</source>
        <translation>%1 non corrisponde al suo CRC</translation>
    </message>
    <message>
        <source>its header is not one of a PNG picture</source>
        <translation>la sua intestazione non è quella di un&apos;immagine PNG</translation>
    </message>
    <message>
        <source>its palette picture has no palette before its data</source>
        <translation>la sua immagine a tavolozza non ha la tavolozza prima dei dati</translation>
    </message>
    <message>
        <source>the file holds no picture data</source>
        <translation>il file non contiene dati d&apos;immagine</translation>
    </message>
    <message>
        <source>its RIFF header</source>
        <translation>la sua intestazione RIFF</translation>
    </message>
    <message>
        <source>a WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>its directory %1</source>
        <translation>il suo indice %1</translation>
    </message>
    <message>
        <source>its tag %1</source>
        <translation>il suo tag %1</translation>
    </message>
    <message>
        <source>its strip %1</source>
        <translation>la sua striscia %1</translation>
    </message>
    <message>
        <source>a TIFF of its compression</source>
        <translation>TIFF con la sua compressione</translation>
    </message>
    <message>
        <source>a HEIF or AVIF picture</source>
        <translation>immagine HEIF o AVIF</translation>
    </message>
    <message>
        <source>its reader returned no pixels</source>
        <translation>il suo lettore non ha restituito alcun pixel</translation>
    </message>
    <message>
        <source>%1: the first of %2 pages is turned</source>
        <translation>%1: si ruota la prima di %2 pagine</translation>
    </message>
    <message>
        <source>%1: the first of %2 frames is turned</source>
        <translation>%1: si ruota il primo di %2 fotogrammi</translation>
    </message>
    <message>
        <source>not a picture file that can be read (its format is unknown; ruota reads %1)</source>
        <translation>non è un file d&apos;immagine leggibile (il suo formato è sconosciuto; ruota legge %1)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 e %2</translation>
    </message>
    <message>
        <source>a %1 picture, and no reader for %1 is installed (Debian&apos;s qt6-image-formats-plugins has one)</source>
        <translation>un&apos;immagine %1, e non è installato alcun lettore di %1 (il pacchetto Debian qt6-image-formats-plugins ne ha uno)</translation>
    </message>
    <message>
        <source>its reader returned a picture of %1 pixels, not the %2 it declared</source>
        <translation>il suo lettore ha restituito un&apos;immagine di %1 pixel, non i %2 dichiarati</translation>
    </message>
    <message>
        <source>the drawing nests its elements more than %1 deep</source>
        <translation>il disegno annida i suoi elementi a più di %1 livelli</translation>
    </message>
    <message>
        <source>its entities expand past the limit of the XML reader</source>
        <translation>le sue entità si espandono oltre il limite del lettore XML</translation>
    </message>
    <message>
        <source>not well-formed XML at line %1</source>
        <translation>XML non ben formato alla riga %1</translation>
    </message>
    <message>
        <source>the file holds no drawing</source>
        <translation>il file non contiene alcun disegno</translation>
    </message>
    <message>
        <source>the drawing takes more than %1 elements, counting each it repeats</source>
        <translation>il disegno conta più di %1 elementi, contando ognuno di quelli che ripete</translation>
    </message>
    <message>
        <source>Qt SVG cannot read the drawing</source>
        <translation>Qt SVG non riesce a leggere il disegno</translation>
    </message>
    <message>
        <source>the drawing has no size</source>
        <translation>il disegno non ha dimensioni</translation>
    </message>
    <message>
        <source>the picture is more than %1 pixels on a side, too large to read as %2</source>
        <translation>l&apos;immagine supera i %1 pixel di lato, troppo grande da leggere come %2</translation>
    </message>
    <message>
        <source>a row of its picture data has the unknown filter %1</source>
        <translation>una riga dei suoi dati d&apos;immagine ha il filtro sconosciuto %1</translation>
    </message>
    <message>
        <source>its picture data end before its last row</source>
        <translation>i suoi dati d&apos;immagine finiscono prima dell&apos;ultima riga</translation>
    </message>
    <message>
        <source>its compressed picture data are cut short</source>
        <translation>i suoi dati d&apos;immagine compressi sono troncati</translation>
    </message>
    <message>
        <source>the type of one of its chunks is not four letters</source>
        <translation>il tipo di uno dei suoi blocchi non è di quattro lettere</translation>
    </message>
    <message>
        <source>%1 comes more than once</source>
        <translation>%1 compare più di una volta</translation>
    </message>
    <message>
        <source>%1 is critical and of no known kind</source>
        <translation>%1 è critico e di un tipo sconosciuto</translation>
    </message>
    <message>
        <source>a PNG of more than %1 pixels on a side</source>
        <translation>PNG di oltre %1 pixel di lato</translation>
    </message>
    <message>
        <source>its palette of %1 bytes is not of 1 to 256 whole colours</source>
        <translation>la sua tavolozza di %1 byte non è di 1-256 colori interi</translation>
    </message>
    <message>
        <source>The angle in degrees instead, any number, negative allowed (90: a quarter turn anticlockwise, -30: 30 degrees clockwise): the window&apos;s first frame, or the frame exported. Needs a SOURCE; not with --angle or --as-stored.</source>
        <translation>L&apos;angolo in gradi, invece, un numero qualsiasi, anche negativo (90: un quarto di giro in senso antiorario, -30: 30 gradi in senso orario): il primo fotogramma della finestra, o il fotogramma esportato. Richiede una SOURCE; non con --angle né con --as-stored.</translation>
    </message>
    <message>
        <source>With --spin: N frames at evenly spaced angles instead, a whole number from %1 to %2 (frame i at i/N of a whole turn, the last upright). Needs a SOURCE; not with --step or --as-stored.</source>
        <translation>Con --spin: N fotogrammi ad angoli equidistanti, invece, un numero intero da %1 a %2 (il fotogramma i a i/N di un giro completo, l&apos;ultimo diritto). Richiede una SOURCE; non con --step né con --as-stored.</translation>
    </message>
    <message>
        <source>%1 takes a number of degrees, not &apos;%2&apos;</source>
        <translation>%1 accetta un numero di gradi, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Draw on the picture FILE (8 bits per pixel) instead of a made canvas: a converted SOURCE is drawn over its picture, centred on it, scaled down to stay on it at every angle unless --size is given; its colours take the nearest of FILE&apos;s palette entries 2 to 255 (a photo&apos;s in a GIF only).</source>
        <translation>Disegna sull&apos;immagine FILE (8 bit per pixel) invece che su una tela creata: una SOURCE convertita viene disegnata sopra la sua immagine, centrata, ridotta perché vi resti a ogni angolo, salvo con --size; i suoi colori prendono il più vicino delle voci da 2 a 255 della tavolozza di FILE (quelli di una foto solo in una GIF).</translation>
    </message>
    <message>
        <source>The slider&apos;s position, a whole number from 1 to 255 (default 1), K/255 of a whole turn (255: upright): the window&apos;s first frame, or the frame exported.</source>
        <translation>La posizione del cursore, un numero intero da 1 a 255 (predefinito 1), K/255 di un giro completo (255: diritta): il primo fotogramma della finestra, o il fotogramma esportato.</translation>
    </message>
    <message>
        <source>Take SOURCE&apos;s palette indices as they are, unconverted, and turn them as the shipped source turns, with the canvas&apos;s palette (a palette picture of at most 256x256).</source>
        <translation>Prende gli indici della tavolozza di SOURCE così come sono, senza convertirli, e li ruota come ruota l&apos;immagine fornita, con la tavolozza della tela (un&apos;immagine a tavolozza di al massimo 256x256).</translation>
    </message>
    <message>
        <source>Drop a picture here, or open one from the menu (right button, or the Menu key)</source>
        <translation>Trascina qui un&apos;immagine, o aprine una dal menu (tasto destro o tasto Menu)</translation>
    </message>
    <message>
        <source>%1: not dithered: a picture of 254 colours or fewer never is</source>
        <translation>%1: non retinata: un&apos;immagine di 254 colori o meno non lo è mai</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds &apos;%2&apos;, which is no frame number: a frame number is %d, or %0Nd with N from 1 to 9, and %% stands for a percent sign</source>
        <translation>&apos;%1&apos; contiene &apos;%2&apos;, che non è un numero di fotogramma: un numero di fotogramma è %d, o %0Nd con N da 1 a 9, e %% sta per un segno di percentuale</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds more than one frame number</source>
        <translation>&apos;%1&apos; contiene più di un numero di fotogramma</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds its frame number in a folder&apos;s name, not in the file&apos;s</source>
        <translation>&apos;%1&apos; ha il numero di fotogramma nel nome di una cartella, non in quello del file</translation>
    </message>
    <message>
        <source>its size is more than WebP holds</source>
        <translation>le sue dimensioni superano quelle che WebP ammette</translation>
    </message>
    <message>
        <source>its first partition is larger than WebP&apos;s 512 KiB</source>
        <translation>la sua prima partizione supera i 512 KiB di WebP</translation>
    </message>
    <message>
        <source>a partition is larger than WebP&apos;s 16 MiB</source>
        <translation>una partizione supera i 16 MiB di WebP</translation>
    </message>
    <message>
        <source>it is larger than WebP&apos;s 4 GiB</source>
        <translation>supera i 4 GiB di WebP</translation>
    </message>
    <message>
        <source>libwebp error %1</source>
        <translation>errore %1 di libwebp</translation>
    </message>
    <message>
        <source>a WebP picture is 1 to 16383 pixels wide and high</source>
        <translation>un&apos;immagine WebP è larga e alta da 1 a 16383 pixel</translation>
    </message>
    <message>
        <source>a WebP&apos;s quality is 0 to 100 and its delay 0 to 65535 centiseconds</source>
        <translation>la qualità di un WebP va da 0 a 100 e il suo ritardo da 0 a 65535 centesimi di secondo</translation>
    </message>
    <message>
        <source>a frame is not a picture of 8 or 32 bits of the animation&apos;s size</source>
        <translation>un fotogramma non è un&apos;immagine a 8 o 32 bit delle dimensioni dell&apos;animazione</translation>
    </message>
    <message>
        <source>the frames last longer than a WebP animation can (about 24 days)</source>
        <translation>i fotogrammi durano più di quanto possa un&apos;animazione WebP (circa 24 giorni)</translation>
    </message>
    <message>
        <source>a frame could not be encoded: %1</source>
        <translation>non è stato possibile codificare un fotogramma: %1</translation>
    </message>
    <message>
        <source>an animation of no frames</source>
        <translation>un&apos;animazione senza fotogrammi</translation>
    </message>
    <message>
        <source>the frames could not be put together: %1</source>
        <translation>non è stato possibile riunire i fotogrammi: %1</translation>
    </message>
    <message>
        <source>the frames could not be put together (libwebp error %1)</source>
        <translation>non è stato possibile riunire i fotogrammi (errore %1 di libwebp)</translation>
    </message>
    <message>
        <source>the drawing&apos;s images come to more than %1 pixels</source>
        <translation>le immagini del disegno superano in tutto %1 pixel</translation>
    </message>
    <message>
        <source>the drawing holds drawings in its images more than %1 deep</source>
        <translation>il disegno contiene disegni nelle sue immagini a più di %1 livelli</translation>
    </message>
    <message>
        <source>its image &apos;%1&apos; is outside the file and is not drawn</source>
        <translation>la sua immagine &apos;%1&apos; è fuori dal file e non viene disegnata</translation>
    </message>
    <message>
        <source>its image &apos;%1&apos; and %2 more are outside the file and are not drawn</source>
        <translation>la sua immagine &apos;%1&apos; e altre %2 sono fuori dal file e non vengono disegnate</translation>
    </message>
    <message>
        <source>its image %1 is not drawn: %2</source>
        <translation>la sua immagine %1 non viene disegnata: %2</translation>
    </message>
    <message>
        <source>its image %1 and %2 more are not drawn: %3</source>
        <translation>la sua immagine %1 e altre %2 non vengono disegnate: %3</translation>
    </message>
    <message>
        <source>its scan %1 codes bits of its coefficients coded before</source>
        <translation>la sua scansione %1 codifica bit dei suoi coefficienti già codificati</translation>
    </message>
    <message>
        <source>its %1 scans walk its blocks more than %2 times over</source>
        <translation>le sue %1 scansioni ripercorrono i suoi blocchi più di %2 volte</translation>
    </message>
    <message>
        <source>%1 holds more than %2 bytes of compressed text</source>
        <translation>%1 contiene più di %2 byte di testo compresso</translation>
    </message>
    <message>
        <source>%1 is of the unknown type %2</source>
        <translation>%1 è del tipo sconosciuto %2</translation>
    </message>
    <message>
        <source>the picture is %1 pixels, too large to read from a file of %2 bytes</source>
        <translation>l&apos;immagine è di %1 pixel, troppo grande da leggere da un file di %2 byte</translation>
    </message>
    <message>
        <source>the picture is too large to read as %1 (%2)</source>
        <translation>l&apos;immagine è troppo grande da leggere come %1 (%2)</translation>
    </message>
    <message>
        <source>turned upright by its EXIF orientation</source>
        <translation>raddrizzata secondo il suo orientamento EXIF</translation>
    </message>
    <message>
        <source>%1 needs a .gif: a .png frame keeps a photo&apos;s own colours</source>
        <translation>%1 richiede un .gif: un fotogramma .png mantiene i colori propri di una foto</translation>
    </message>
    <message>
        <source>Write OUT, a .gif, a .webp or a .png, instead of opening the window; an OUT holding %d or %0Nd (N from 1 to 9; %% for a percent sign) names a sequence of .png files, one a frame numbered from 1.</source>
        <translation>Scrive OUT, un .gif, un .webp o un .png, invece di aprire la finestra; un OUT che contiene %d o %0Nd (N da 1 a 9; %% per un segno di percentuale) indica una sequenza di file .png, uno per fotogramma, numerati da 1.</translation>
    </message>
    <message>
        <source>With --export to a .gif, a .webp or a sequence: all 306 frames of the automatic sweep (1, 6, ..., 251, 255, 254, ..., 1), looping forever.</source>
        <translation>Con --export in un .gif, un .webp o una sequenza: tutti i 306 fotogrammi della rotazione automatica (1, 6, ..., 251, 255, 254, ..., 1), ripetuti all&apos;infinito.</translation>
    </message>
    <message>
        <source>With --export to a .gif, a .webp or a sequence: one whole turn at an even pace (angle indices 1, 2, ..., 255), anticlockwise as the slider turns, looping forever without a jump.</source>
        <translation>Con --export in un .gif, un .webp o una sequenza: un giro completo a passo costante (indici d&apos;angolo 1, 2, ..., 255), in senso antiorario come ruota il cursore, ripetuto all&apos;infinito senza salti.</translation>
    </message>
    <message>
        <source>With --export to a .gif or a .webp: centiseconds each frame shows, 0 to 65535 (default 2).</source>
        <translation>Con --export in un .gif o un .webp: i centesimi di secondo per cui si vede ogni fotogramma, da 0 a 65535 (predefinito 2).</translation>
    </message>
    <message>
        <source>With --export to a .webp: a photo&apos;s quality, a whole number from 0 (smallest) to 100 (best), default 90. A picture of up to 254 colours is written lossless, exactly, whatever Q.</source>
        <translation>Con --export in un .webp: la qualità di una foto, un numero intero da 0 (il file più piccolo) a 100 (la migliore), predefinito 90. Un&apos;immagine fino a 254 colori si scrive senza perdita, esatta, qualunque sia Q.</translation>
    </message>
    <message>
        <source>Dither the GIF frames of a SOURCE of more than 254 colours (a photo) onto its palette: each pixel&apos;s error in the reduced colours is spread to its neighbours (Floyd-Steinberg), for smoother skies and skin, at the cost of a file up to about half as large again. A picture of fewer colours is never dithered, and a line says so. Needs a SOURCE and a .gif; not with --as-stored.</source>
        <translation>Applica il dithering ai fotogrammi GIF di una SOURCE di oltre 254 colori (una foto) sulla sua tavolozza: l&apos;errore di ogni pixel nei colori ridotti si distribuisce ai vicini (Floyd-Steinberg), per cieli e pelle più uniformi, al costo di un file fino a circa una volta e mezza più grande. Un&apos;immagine con meno colori non riceve mai il dithering, e una riga lo dice. Richiede una SOURCE e un .gif; non con --as-stored.</translation>
    </message>
    <message>
        <source>Turns a picture under a slider, or writes the turn to a file.

  ruota [--canvas FILE] [--angle K | --degrees D] [--size N] [--dither] [--as-stored] [SOURCE]
      opens the window with SOURCE (any picture file) turning on its canvas;
      without SOURCE, the pictures shipped with the program.
  ruota --export OUT.gif [--angle K | --degrees D | --sweep] [--delay CS] [--canvas FILE] [--size N] [--dither] [--as-stored] [SOURCE]
  ruota --export OUT.gif --spin [--step N | --frames N] [--clockwise] [--delay CS] [--canvas FILE] [--size N] [--dither] [--as-stored] [SOURCE]
  ruota --export OUT.webp [--angle K | --degrees D | --sweep | --spin ...] [--quality Q] [--delay CS] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
  ruota --export OUT-%03d.png [--angle K | --degrees D | --sweep | --spin ...] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
  ruota --export OUT.png [--angle K | --degrees D] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
      writes the frame at K (or D degrees), or the whole sweep or one whole turn
      (a spin) as a looping GIF or WebP or as one PNG file a frame; needs no
      display.

The formats, and what the spin of a photo of 512 x 320 pixels (255 frames)
takes in each:
  ruota --export spin.gif --spin photo.jpg
      a looping GIF, shown everywhere; 254 colours, no partial transparency:
      about %1 MB
  ruota --export spin.webp --spin photo.jpg
      a looping WebP, shown by browsers, chat programs and viewers; its own
      colours and alpha, lossy at --quality (90): about %2 MB
  ruota --export &apos;frames/spin-%03d.png&apos; --spin photo.jpg
      frames/spin-001.png to frames/spin-255.png, for a video editor; its own
      colours and alpha, exactly: about %3 MB
  ruota --export frame.png --angle 40 photo.jpg
      the one frame at 40/255 of a turn, as the sequence&apos;s files are.
A picture of up to 254 colours keeps them exactly in all three; its WebP is
lossless, each frame exactly its GIF&apos;s, and no larger than the GIF.

SOURCE is converted and turned about its centre, every pixel of it kept. A
picture of up to 254 colours (pixel art) keeps each of them exactly and turns
pixel by pixel: at rest it is the picture itself, at a quarter turn exactly
that, and in every frame every pixel lands once; fully or mostly transparent
pixels are background. A photo (more than 254 colours) turns smoothly in its
own colours, its transparency kept, and takes its best 254 colours in a GIF
(dithered with --dither). It is turned at its own size, up to 1024 pixels on
its longer side, or at the size --size asks for: scaled nearest neighbour, or
smoothly for a photo; the window scales it down further where its canvas
would not fit the screen. Without --canvas a canvas is made to fit it, with a
transparent background; on a --canvas it is drawn over the canvas&apos;s own
picture, centred.</source>
        <translation>Ruota un&apos;immagine sotto un cursore, o ne scrive la rotazione in un file.

  ruota [--canvas FILE] [--angle K | --degrees D] [--size N] [--dither] [--as-stored] [SOURCE]
      apre la finestra con SOURCE (un file d&apos;immagine qualsiasi) che ruota sulla sua tela;
      senza SOURCE, le immagini fornite con il programma.
  ruota --export OUT.gif [--angle K | --degrees D | --sweep] [--delay CS] [--canvas FILE] [--size N] [--dither] [--as-stored] [SOURCE]
  ruota --export OUT.gif --spin [--step N | --frames N] [--clockwise] [--delay CS] [--canvas FILE] [--size N] [--dither] [--as-stored] [SOURCE]
  ruota --export OUT.webp [--angle K | --degrees D | --sweep | --spin ...] [--quality Q] [--delay CS] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
  ruota --export OUT-%03d.png [--angle K | --degrees D | --sweep | --spin ...] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
  ruota --export OUT.png [--angle K | --degrees D] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
      scrive il fotogramma a K (o a D gradi), o l&apos;intera rotazione o un giro
      completo come GIF o WebP ripetuti o come un file PNG per fotogramma; non
      richiede uno schermo.

I formati, e quanto occupa in ciascuno il giro di una foto di 512 x 320 pixel
(255 fotogrammi):
  ruota --export spin.gif --spin photo.jpg
      una GIF ripetuta, mostrata ovunque; 254 colori, nessuna trasparenza
      parziale: circa %1 MB
  ruota --export spin.webp --spin photo.jpg
      un WebP ripetuto, mostrato da browser, programmi di chat e
      visualizzatori; i suoi colori e la sua trasparenza, con perdita a
      --quality (90): circa %2 MB
  ruota --export &apos;frames/spin-%03d.png&apos; --spin photo.jpg
      da frames/spin-001.png a frames/spin-255.png, per un programma di
      montaggio video; i suoi colori e la sua trasparenza, esatti: circa %3 MB
  ruota --export frame.png --angle 40 photo.jpg
      il solo fotogramma a 40/255 di giro, come i file della sequenza.
Un&apos;immagine fino a 254 colori li mantiene esattamente in tutti e tre; il suo
WebP è senza perdita, ogni fotogramma esattamente quello della sua GIF, e non
più grande della GIF.

L&apos;immagine SOURCE viene convertita e ruota attorno al suo centro, senza perdere
alcun pixel. Un&apos;immagine fino a 254 colori (pixel art) li mantiene tutti
esattamente e ruota pixel per pixel: a riposo è l&apos;immagine stessa, a un quarto
di giro esattamente quella, e in ogni fotogramma ogni pixel cade una volta; i
pixel del tutto o quasi trasparenti sono sfondo. Una foto (oltre 254 colori)
ruota in modo uniforme nei suoi colori, con la sua trasparenza, e in una GIF
prende i suoi 254 colori migliori (con il dithering se c&apos;è --dither). Ruota
alla sua dimensione, fino a 1024 pixel sul lato più lungo, o alla dimensione
chiesta con --size: ridimensionata al pixel più vicino, o in modo uniforme per
una foto; la finestra la riduce ancora dove la sua tela non entrerebbe nello
schermo. Senza --canvas viene creata una tela su misura, con lo sfondo
trasparente; su una --canvas viene disegnata sopra l&apos;immagine della tela,
centrata.</translation>
    </message>
    <message>
        <source>%1 writes a sequence of .png files, not &apos;%2&apos;</source>
        <translation>%1 scrive una sequenza di file .png, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 writes a .gif, a .webp or a .png file, not &apos;%2&apos;</source>
        <translation>%1 scrive un file .gif, .webp o .png, non &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 writes a .gif, a .webp or a sequence, not a single .png</source>
        <translation>%1 scrive un .gif, un .webp o una sequenza, non un solo .png</translation>
    </message>
    <message>
        <source>%1 needs a .gif: a .webp keeps a photo&apos;s own colours</source>
        <translation>%1 richiede un .gif: un .webp mantiene i colori propri di una foto</translation>
    </message>
    <message>
        <source>%1 needs a .gif or a .webp</source>
        <translation>%1 richiede un .gif o un .webp</translation>
    </message>
    <message>
        <source>%1 needs a .webp</source>
        <translation>%1 richiede un .webp</translation>
    </message>
    <message>
        <source>the turn is written as a .gif or a .webp</source>
        <translation>la rotazione si scrive come .gif o .webp</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>non è una cartella</translation>
    </message>
    <message>
        <source>cannot write: the folder cannot be made</source>
        <translation>impossibile scrivere: non è possibile creare la cartella</translation>
    </message>
    <message>
        <source>a frame could not be drawn</source>
        <translation>non è stato possibile disegnare un fotogramma</translation>
    </message>
    <message>
        <source>a sequence&apos;s name holds its frame number, %d or %0Nd</source>
        <translation>il nome di una sequenza contiene il suo numero di fotogramma, %d o %0Nd</translation>
    </message>
</context>
</TS>
