<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Kinoshelf</source>
        <translation>Kinoshelf</translation>
    </message>
    <message>
        <source>F1</source>
        <comment>Second shortcut to help window</comment>
        <translation>F1</translation>
    </message>
    <message>
        <source>All titles</source>
        <translation>Tous les titres</translation>
    </message>
    <message>
        <source>DVDs</source>
        <translation>Titres DVD</translation>
    </message>
    <message>
        <source>Blu-rays</source>
        <translation>Titres Blu-ray</translation>
    </message>
    <message>
        <source>Combos</source>
        <translation>Titres Combo</translation>
    </message>
    <message>
        <source>Lent titles</source>
        <translation>Titres prêtés</translation>
    </message>
    <message>
        <source>Filter titles</source>
        <translation>Filtrer les titres</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <comment>Shortcut to filter titles</comment>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>TYPE</translation>
    </message>
    <message>
        <source>TITLE</source>
        <translation>TITRE</translation>
    </message>
    <message>
        <source>LENT</source>
        <translation>PRÊTÉ</translation>
    </message>
    <message>
        <source>BORROWER</source>
        <translation>EMPRUNTEUR</translation>
    </message>
    <message>
        <source>&amp;Titles</source>
        <translation>&amp;Titres</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <comment>Shortcut to add a title</comment>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Add 5 titles</source>
        <translation>Ajouter 5 titres</translation>
    </message>
    <message>
        <source>Ctrl+J</source>
        <comment>Shortcut to add 5 titles</comment>
        <translation>Ctrl+J</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <comment>Shortcut to delete titles</comment>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <comment>Shortcut to search titles</comment>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Modify a title</source>
        <translation>&amp;Modifier un titre</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <comment>Shortcut to modify titles</comment>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <comment>Shortcut to quit</comment>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Lent</source>
        <translation>&amp;Prêt</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <comment>Shorcut to lent titles</comment>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Len&amp;t titles list</source>
        <translation>Liste de prê&amp;t</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <comment>Shorcut to lent titles list</comment>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Retour</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <comment>Shortcut to set back titles</comment>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Dvd</source>
        <translation>Dvd</translation>
    </message>
    <message>
        <source>Bluray</source>
        <translation>Bluray</translation>
    </message>
    <message>
        <source>Combo</source>
        <translation>Combo</translation>
    </message>
    <message>
        <source>Lent</source>
        <translation>Prêtés</translation>
    </message>
    <message>
        <source>Clear filer</source>
        <translation>Effacer le filtre</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>&amp;Base de données</translation>
    </message>
    <message>
        <source>Upload database</source>
        <translation>Envoyer la base</translation>
    </message>
    <message>
        <source>Re&amp;initialise</source>
        <translation>Ré&amp;initialiser</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <comment>Shortcut to reinitialise database</comment>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exporter</translation>
    </message>
    <message>
        <source>To HTML</source>
        <translation>Vers HTML</translation>
    </message>
    <message>
        <source>To CSV</source>
        <translation>Vers CSV</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Configuration</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <comment>Shortcut to configuration menu</comment>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Ctrl+?</source>
        <comment>Shortcut to help window</comment>
        <translation>Ctrl+?</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>filtre</translation>
    </message>
    <message>
        <source>Filter : </source>
        <translation>Filtre : </translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Lent to</source>
        <translation>Prêter à</translation>
    </message>
    <message>
        <source>Add to lent list</source>
        <translation>Ajouter à la liste de prêt</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>The database file %1 could not be read:
%2
Nothing has been changed in it. Another program may be using it: close that program, then start Kinoshelf again.</source>
        <translation>Le fichier de base de données %1 n&apos;a pas pu être lu :
%2
Rien n&apos;y a été modifié. Un autre programme l&apos;utilise peut-être : fermez ce programme, puis relancez Kinoshelf.</translation>
    </message>
    <message>
        <source>Titles</source>
        <translation>Titres</translation>
    </message>
    <message>
        <source>Loans by borrower…</source>
        <translation>Prêts par emprunteur…</translation>
    </message>
    <message>
        <source>The database file %1 is not there: the program folder was moved, or the drive that holds the file is not connected.
Use the catalogue beside the program, %2, from now on?
Answer No if the file is on a drive you can connect: nothing is changed, and Kinoshelf opens it once it is there.</source>
        <translation>Le fichier de base %1 n&apos;est pas là : le dossier du programme a été déplacé, ou le disque qui contient le fichier n&apos;est pas branché.
Utiliser désormais le catalogue placé à côté du programme, %2 ?
Répondez Non si le fichier est sur un disque que vous pouvez brancher : rien n&apos;est modifié, et Kinoshelf l&apos;ouvrira dès qu&apos;il sera là.</translation>
    </message>
    <message>
        <source>Ctrl+Shift+L</source>
        <comment>Shortcut to the loans by borrower</comment>
        <translation>Ctrl+Shift+L</translation>
    </message>
    <message>
        <source>Indexing the titles</source>
        <translation>Indexation des titres</translation>
    </message>
    <message>
        <source>Checking the database file</source>
        <translation>Vérification du fichier de la base</translation>
    </message>
    <message>
        <source>Kinoshelf - Database check</source>
        <translation>Kinoshelf - Vérification de la base</translation>
    </message>
    <message>
        <source>Kinoshelf - Titles index</source>
        <translation>Kinoshelf - Index des titres</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>Database update</source>
        <translation>Mise à jour de la base</translation>
    </message>
    <message>
        <source>The backup copy %1 could not be written:
%2
The previous backup copy is kept as it was. Check the database file, then change a title and quit again to write a new backup copy.</source>
        <translation>La copie de sauvegarde %1 n&apos;a pas pu être écrite :
%2
La copie de sauvegarde précédente est conservée telle quelle. Vérifiez le fichier de base de données, puis modifiez un titre et quittez de nouveau pour écrire une nouvelle copie de sauvegarde.</translation>
    </message>
    <message>
        <source>Kinoshelf - Backup</source>
        <translation>Kinoshelf - Sauvegarde</translation>
    </message>
    <message>
        <source>Writing and checking the backup copy</source>
        <translation>Écriture et vérification de la sauvegarde</translation>
    </message>
    <message>
        <source>The database file %1 is damaged:
%2
The backup copy %3 was not replaced by it: it holds the catalogue as it was at the end of an earlier run, without the changes made since.
To go back to it, open the backup copy with Kinoshelf or drop it on the list of titles; export the catalogue first to keep a list of the titles as they are now.</source>
        <translation>Le fichier de base %1 est abîmé :
%2
La sauvegarde %3 n&apos;a pas été remplacée par lui : elle contient le catalogue tel qu&apos;il était à la fin d&apos;une session antérieure, sans les modifications faites depuis.
Pour y revenir, ouvrez la sauvegarde avec Kinoshelf ou déposez-la sur la liste des titres ; exportez d&apos;abord le catalogue pour garder une liste des titres tels qu&apos;ils sont maintenant.</translation>
    </message>
</context>
<context>
    <name>about_menu</name>
    <message>
        <source>Develop by   : </source>
        <translation>Développé par  : </translation>
    </message>
    <message>
        <source>Version      : </source>
        <translation>Version        : </translation>
    </message>
    <message>
        <source>Date         : </source>
        <translation>Date           : </translation>
    </message>
    <message>
        <source>Develop with : </source>
        <translation>Développé avec : </translation>
    </message>
    <message>
        <source>mail         : </source>
        <translation>Courriel       : </translation>
    </message>
    <message>
        <source>Kinoshelf - Help</source>
        <translation>Kinoshelf - Aide</translation>
    </message>
    <message>
        <source>Help file cannot be opened</source>
        <translation>Le fichier d&apos;aide ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>Kinoshelf - About</source>
        <translation>Kinoshelf - À propos</translation>
    </message>
</context>
<context>
    <name>catalogue_restore</name>
    <message>
        <source>No snapshot of the catalogue could be taken before this change:
%1
Do you want to go on without it?</source>
        <translation>Aucun instantané du catalogue n&apos;a pu être pris avant cette modification :
%1
Voulez-vous continuer sans instantané ?</translation>
    </message>
    <message>
        <source>It does not exist.</source>
        <translation>Il n&apos;existe pas.</translation>
    </message>
    <message>
        <source>It is a folder.</source>
        <translation>C&apos;est un dossier.</translation>
    </message>
    <message>
        <source>It is not a Kinoshelf catalogue.</source>
        <translation>Ce n&apos;est pas un catalogue Kinoshelf.</translation>
    </message>
    <message>
        <source>It is a database, but not a Kinoshelf catalogue.</source>
        <translation>C&apos;est une base de données, mais pas un catalogue Kinoshelf.</translation>
    </message>
    <message>
        <source>It is damaged:
%1</source>
        <translation>Il est endommagé :
%1</translation>
    </message>
    <message>
        <source>It cannot be read:
%1</source>
        <translation>Il ne peut pas être lu :
%1</translation>
    </message>
    <message>
        <source>The file %1 cannot replace the catalogue.
%2
Nothing has been changed.</source>
        <translation>Le fichier %1 ne peut pas remplacer le catalogue.
%2
Rien n&apos;a été modifié.</translation>
    </message>
    <message>
        <source>Replace the catalogue (%1 titles) with the snapshot of %2 (%3 titles)?</source>
        <translation>Remplacer le catalogue (%1 titres) par l&apos;instantané du %2 (%3 titres) ?</translation>
    </message>
    <message>
        <source>Replace the catalogue (%1 titles) with the catalogue %2 of %3 (%4 titles)?</source>
        <translation>Remplacer le catalogue (%1 titres) par le catalogue %2 du %3 (%4 titres) ?</translation>
    </message>
    <message>
        <source>The catalogue could not be replaced:
%1
It is as it was.</source>
        <translation>Le catalogue n&apos;a pas pu être remplacé :
%1
Il est resté tel quel.</translation>
    </message>
    <message>
        <source>Kinoshelf - Snapshots</source>
        <translation>Kinoshelf - Instantanés</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>Taking a snapshot of the catalogue</source>
        <translation>Instantané du catalogue en cours</translation>
    </message>
    <message>
        <source>It was written by an earlier version of Kinoshelf: the copy that replaces the catalogue is converted to the current layout, and the file itself is left as it is.</source>
        <translation>Il a été écrit par une version antérieure de Kinoshelf : la copie qui remplace le catalogue est convertie au format actuel, et le fichier lui-même reste tel quel.</translation>
    </message>
    <message>
        <source>No snapshot of it was taken.</source>
        <translation>Aucun instantané n&apos;en a été pris.</translation>
    </message>
    <message>
        <source>The catalogue is as it was.</source>
        <translation>Le catalogue est tel qu&apos;il était.</translation>
    </message>
    <message>
        <source>The catalogue could not be put back:
%1</source>
        <translation>Le catalogue n&apos;a pas pu être remis en place :
%1</translation>
    </message>
</context>
<context>
    <name>command_line</name>
    <message>
        <source>Run &quot;kinoshelf --help&quot; to see the options.</source>
        <translation>Lancez « kinoshelf --help » pour voir les options.</translation>
    </message>
    <message>
        <source>A file name is given without an option: %1</source>
        <translation>Un nom de fichier est donné sans option : %1</translation>
    </message>
    <message>
        <source>The option --%1 is given more than once.</source>
        <translation>L&apos;option --%1 est donnée plus d&apos;une fois.</translation>
    </message>
    <message>
        <source>The option --%1 needs a file name.</source>
        <translation>L&apos;option --%1 demande un nom de fichier.</translation>
    </message>
    <message>
        <source>Writing the page %1</source>
        <translation>Écriture de la page %1</translation>
    </message>
    <message>
        <source>Writing the file %1</source>
        <translation>Écriture du fichier %1</translation>
    </message>
    <message>
        <source>Written: %1</source>
        <translation>Écrit : %1</translation>
    </message>
    <message>
        <source>File cannot be opened: %1
%2</source>
        <translation>Le fichier ne peut pas être ouvert : %1
%2</translation>
    </message>
    <message>
        <source>The loans cannot be read from the database %1.</source>
        <translation>Les prêts ne peuvent pas être lus dans la base de données %1.</translation>
    </message>
    <message>
        <source>Usage: kinoshelf [FILE]
       kinoshelf [--export-html FILE] [--export-csv FILE] [--upload [--upload-in-place]]
       kinoshelf --loans [--overdue] [--csv]

Without options Kinoshelf opens its window; a FILE given alone is opened in it (a list of titles to import, or a catalogue).

Publishing without a window (no display is needed):
  --export-html FILE  writes the catalogue page to FILE, as Database &gt; Export &gt; To HTML
  --export-csv FILE   writes the catalogue to FILE as CSV, as Database &gt; Export &gt; To CSV
                      FILE &quot;-&quot; is the standard output: kinoshelf --export-csv - | gzip
  --upload            writes the page kinoshelf.html beside the program and sends it to the FTP
                      server of the configuration, as Database &gt; Upload database
  --upload-in-place   with --upload, lets a server that cannot rename files get the page written
                      directly over the old one (visitors may see part of it meanwhile, and a
                      broken transfer leaves part of it); without it such a server keeps the
                      old page

Loans, on standard output:
  --loans             who has which disc, since when and how long, one borrower a block, the longest
                      loans first, as Lent &gt; Loans by borrower
  --overdue           only the discs past their due date (with --loans or alone)
  --csv               the same as CSV, one disc a line, dates as yyyy-mm-dd
                      Nothing is written when nothing is lent (or overdue).

  -h, --help          shows this help
  --version           shows the version

The options may be given together: they run in the order above and stop at the first that fails. They use the settings and the database of the window; the database is only read. The upload asks nothing: the FTP password must be stored, and a server certificate must have been trusted once from the window. Progress and errors go to standard error.

An export never replaces the catalogue, its backup or snapshots, the settings or the program&apos;s own files, whatever name reaches them. A symbolic link is followed and the file it names replaced; a device or a FIFO is written into.

Exit codes: 0 done, 1 failed (the message says why), 2 wrong options, 8 SQLite driver missing.
</source>
        <translation>Utilisation : kinoshelf [FICHIER]
                kinoshelf [--export-html FICHIER] [--export-csv FICHIER] [--upload [--upload-in-place]]
                kinoshelf --loans [--overdue] [--csv]

Sans option, Kinoshelf ouvre sa fenêtre ; un FICHIER donné seul y est ouvert (une liste de titres à importer, ou un catalogue).

Publier sans fenêtre (aucun affichage n&apos;est nécessaire) :
  --export-html FICHIER  écrit la page du catalogue dans FICHIER, comme Base de données &gt; Exporter &gt; Vers HTML
  --export-csv FICHIER   écrit le catalogue en CSV dans FICHIER, comme Base de données &gt; Exporter &gt; Vers CSV
                         FICHIER « - » est la sortie standard : kinoshelf --export-csv - | gzip
  --upload               écrit la page kinoshelf.html à côté du programme et l&apos;envoie au serveur FTP
                         de la configuration, comme Base de données &gt; Envoyer la base
  --upload-in-place      avec --upload, laisse un serveur qui ne sait pas renommer les fichiers recevoir
                         la page écrite directement par-dessus l&apos;ancienne (les visiteurs peuvent en voir
                         une partie pendant ce temps, et un transfert coupé en laisse une partie) ; sans
                         elle, un tel serveur garde l&apos;ancienne page

Prêts, sur la sortie standard :
  --loans                qui a quel disque, depuis quand et combien de temps, un bloc par emprunteur, les
                         prêts les plus longs d&apos;abord, comme Prêt &gt; Prêts par emprunteur
  --overdue              seulement les disques qui ont passé leur date de retour (avec --loans ou seul)
  --csv                  la même chose en CSV, un disque par ligne, dates en aaaa-mm-jj
                         Rien n&apos;est écrit quand rien n&apos;est prêté (ou en retard).

  -h, --help             affiche cette aide
  --version              affiche la version

Les options peuvent être données ensemble : elles s&apos;exécutent dans l&apos;ordre ci-dessus et s&apos;arrêtent à la première qui échoue. Elles utilisent les paramètres et la base de données de la fenêtre ; la base de données est seulement lue. L&apos;envoi ne pose aucune question : le mot de passe FTP doit être enregistré, et le certificat d&apos;un serveur doit avoir été accepté une fois depuis la fenêtre. La progression et les erreurs vont sur la sortie d&apos;erreur standard.

Une exportation ne remplace jamais le catalogue, sa copie de sauvegarde ou ses instantanés, les paramètres ni les fichiers du programme, quel que soit le nom qui y mène. Un lien symbolique est suivi et le fichier qu&apos;il désigne est remplacé ; un périphérique ou un tube FIFO reçoit l&apos;exportation tel quel.

Codes de sortie : 0 terminé, 1 échec (le message dit pourquoi), 2 options erronées, 8 pilote SQLite absent.
</translation>
    </message>
    <message>
        <source>The option --%1 goes with --%2.</source>
        <translation>L&apos;option --%1 va avec --%2.</translation>
    </message>
    <message>
        <source>the standard output</source>
        <translation>la sortie standard</translation>
    </message>
    <message>
        <source>The option --csv goes with --loans or --overdue.</source>
        <translation>L&apos;option --csv va avec --loans ou --overdue.</translation>
    </message>
</context>
<context>
    <name>damage_watch</name>
    <message>
        <source>The database file %1 is damaged:
%2
</source>
        <translation>Le fichier de base %1 est abîmé :
%2
</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>There is no sound backup copy to bring back. Export the catalogue to keep a list of its titles; at Quit, no backup copy is made of the damaged file.</source>
        <translation>Il n&apos;y a pas de sauvegarde saine à rétablir. Exportez le catalogue pour garder une liste de ses titres ; en quittant, aucune sauvegarde n&apos;est faite du fichier abîmé.</translation>
    </message>
    <message>
        <source>The backup copy %1 is sound, and the damaged file does not replace it at Quit.
Kinoshelf can keep the damaged file aside under a name of its own, bring the backup copy back in its place, then put back what the damaged file still holds that the backup copy lacks. Do it now?</source>
        <translation>La sauvegarde %1 est saine, et le fichier abîmé ne la remplace pas en quittant.
Kinoshelf peut mettre le fichier abîmé de côté sous un nom à lui, rétablir la sauvegarde à sa place, puis remettre ce que le fichier abîmé contient encore et qui manque à la sauvegarde. Le faire maintenant ?</translation>
    </message>
    <message>
        <source>Kinoshelf - Backup</source>
        <translation>Kinoshelf - Sauvegarde</translation>
    </message>
    <message>
        <source>Bringing the backup copy back</source>
        <translation>Rétablissement de la sauvegarde</translation>
    </message>
    <message>
        <source>The damaged file could not be kept aside (%1), so it is left as it is.</source>
        <translation>Le fichier abîmé n&apos;a pas pu être mis de côté (%1) : il est donc laissé tel quel.</translation>
    </message>
    <message>
        <source>The backup copy could not be brought back:
%1
A copy of the damaged file is kept as %2.</source>
        <translation>La sauvegarde n&apos;a pas pu être rétablie :
%1
Une copie du fichier abîmé est gardée sous le nom %2.</translation>
    </message>
    <message>
        <source>The backup copy is back in the place of the damaged file, which is kept as %1.</source>
        <translation>La sauvegarde est rétablie à la place du fichier abîmé, qui est gardé sous le nom %1.</translation>
    </message>
</context>
<context>
    <name>database_copy</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Le dossier %1 ne peut pas être créé.</translation>
    </message>
    <message>
        <source>It holds no titles table of Kinoshelf.</source>
        <translation>Il ne contient pas de table de titres Kinoshelf.</translation>
    </message>
    <message>
        <source>The database file %1 does not exist.</source>
        <translation>Le fichier de base de données %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The database holds no titles table.</source>
        <translation>La base de données ne contient pas de table des titres.</translation>
    </message>
    <message>
        <source>A folder is in the place of %1.</source>
        <translation>Un dossier se trouve à la place de %1.</translation>
    </message>
    <message>
        <source>The backup copy it would replace cannot be kept in the folder %1:
%2
Make that a folder you can write into, so that earlier backup copies are kept as snapshots.</source>
        <translation>La sauvegarde qu&apos;elle remplacerait ne peut pas être conservée dans le dossier %1 :
%2
Faites-en un dossier où vous pouvez écrire, pour que les sauvegardes précédentes soient conservées comme instantanés.</translation>
    </message>
</context>
<context>
    <name>database_menu</name>
    <message>
        <source>Kinoshelf - Export file</source>
        <translation>Kinoshelf - Exporter le fichier</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>File cannot be opened</source>
        <translation>Le fichier ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>File cannot be written: %1
Return error is :
%2</source>
        <translation>Le fichier ne peut pas être écrit : %1
L&apos;erreur renvoyée est :
%2</translation>
    </message>
    <message>
        <source>Database cannot be read: %1 is not written.
If another program is using the database, try again when it has finished.
Return error is :
%2</source>
        <translation>La base de données ne peut pas être lue : %1 n&apos;est pas écrit.
Si un autre programme utilise la base de données, réessayez quand il aura fini.
L&apos;erreur renvoyée est :
%2</translation>
    </message>
    <message>
        <source>Statistics : </source>
        <translation>Statistiques : </translation>
    </message>
    <message>
        <source>Titles</source>
        <translation>Titres</translation>
    </message>
    <message>
        <source>Lent</source>
        <translation>Prêtés</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Borrower</source>
        <translation>Emprunteur</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <source>Kinoshelf</source>
        <translation>Kinoshelf</translation>
    </message>
    <message>
        <source>Kinoshelf - Reinitialisation</source>
        <translation>Kinoshelf - Réinitialisation</translation>
    </message>
    <message>
        <source>Do you want to reinit database ? 
 (You loose all datas)</source>
        <translation>Voulez-vous réinitialiser la base de données ? 
 (Vous perdrez toutes les données)</translation>
    </message>
    <message>
        <source>There is some lent titles !!
 Do you want to reinitialise anyway ?</source>
        <translation>Il y a des titres prêtés !!
 Voulez-vous réinitialiser quand même ?</translation>
    </message>
    <message>
        <source>Writing the titles to %1</source>
        <translation>Écriture des titres dans %1</translation>
    </message>
    <message>
        <source>Titles written</source>
        <translation>Titres écrits</translation>
    </message>
    <message>
        <source>The earlier content of the file could not be kept.</source>
        <translation>L&apos;ancien contenu du fichier n&apos;a pas pu être conservé.</translation>
    </message>
    <message>
        <source>the catalogue</source>
        <translation>le catalogue</translation>
    </message>
    <message>
        <source>the backup of the catalogue</source>
        <translation>la copie de sauvegarde du catalogue</translation>
    </message>
    <message>
        <source>a snapshot of the catalogue</source>
        <translation>un instantané du catalogue</translation>
    </message>
    <message>
        <source>the settings file</source>
        <translation>le fichier des paramètres</translation>
    </message>
    <message>
        <source>a file of the program</source>
        <translation>un fichier du programme</translation>
    </message>
    <message>
        <source>%1 is %2 (%3).
An export never replaces it: nothing is written. Choose another file.</source>
        <translation>%1 est %2 (%3).
Une exportation ne le remplace jamais : rien n&apos;est écrit. Choisissez un autre fichier.</translation>
    </message>
</context>
<context>
    <name>display_menu</name>
    <message>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Lent</source>
        <translation>Prêtés</translation>
    </message>
</context>
<context>
    <name>ftp_client</name>
    <message>
        <source>Connecting to host failed:
%1</source>
        <translation>La connexion à l&apos;hôte a échoué :
%1</translation>
    </message>
    <message>
        <source>The host name is not valid.</source>
        <translation>Le nom d&apos;hôte n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>The port is not valid.</source>
        <translation>Le port n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Login failed:
%1</source>
        <translation>L&apos;identification a échoué :
%1</translation>
    </message>
    <message>
        <source>Changing directory failed:
%1</source>
        <translation>Le changement de dossier a échoué :
%1</translation>
    </message>
    <message>
        <source>Uploading file failed:
%1</source>
        <translation>L&apos;envoi du fichier a échoué :
%1</translation>
    </message>
    <message>
        <source>The local file cannot be read.</source>
        <translation>Le fichier local ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The server did not answer in time:
%1</source>
        <translation>Le serveur n&apos;a pas répondu à temps :
%1</translation>
    </message>
    <message>
        <source>The upload was cancelled.</source>
        <translation>L&apos;envoi a été annulé.</translation>
    </message>
    <message>
        <source>This server encrypted the connection before and now refuses to. It may not be your server: the password was not sent.</source>
        <translation>Ce serveur chiffrait la connexion auparavant et le refuse maintenant. Ce n&apos;est peut-être pas votre serveur : le mot de passe n&apos;a pas été envoyé.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not the one you trusted before. It may not be your server: the password was not sent.</source>
        <translation>Le certificat du serveur n&apos;est pas celui auquel vous avez fait confiance auparavant. Ce n&apos;est peut-être pas votre serveur : le mot de passe n&apos;a pas été envoyé.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate cannot be verified, and it was not trusted. The password was not sent.</source>
        <translation>Le certificat du serveur ne peut pas être vérifié et vous ne lui avez pas fait confiance. Le mot de passe n&apos;a pas été envoyé.</translation>
    </message>
    <message>
        <source>The host name cannot be found.</source>
        <translation>Le nom d&apos;hôte est introuvable.</translation>
    </message>
    <message>
        <source>The server cannot be reached or refused the connection.</source>
        <translation>Le serveur est injoignable ou a refusé la connexion.</translation>
    </message>
    <message>
        <source>The server stayed silent for too long.</source>
        <translation>Le serveur est resté muet trop longtemps.</translation>
    </message>
    <message>
        <source>The server refused the login or the password.</source>
        <translation>Le serveur a refusé l&apos;identifiant ou le mot de passe.</translation>
    </message>
    <message>
        <source>The directory does not exist on the server, or it may not be opened.</source>
        <translation>Le dossier n&apos;existe pas sur le serveur, ou son accès est refusé.</translation>
    </message>
    <message>
        <source>The path holds characters that cannot be sent to the server.</source>
        <translation>Le chemin contient des caractères qui ne peuvent pas être envoyés au serveur.</translation>
    </message>
    <message>
        <source>The server refused to store the file.</source>
        <translation>Le serveur a refusé d&apos;enregistrer le fichier.</translation>
    </message>
    <message>
        <source>The server took the new file but refused to put it in place of the old one.</source>
        <translation>Le serveur a reçu le nouveau fichier mais a refusé de le mettre à la place de l&apos;ancien.</translation>
    </message>
    <message>
        <source>The server has no room left for the file.</source>
        <translation>Le serveur n&apos;a plus de place pour le fichier.</translation>
    </message>
    <message>
        <source>The server gave an answer that cannot be understood.</source>
        <translation>Le serveur a donné une réponse incompréhensible.</translation>
    </message>
    <message>
        <source>The connection for the file could not be opened.</source>
        <translation>La connexion pour le fichier n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The connection to the server was lost.</source>
        <translation>La connexion au serveur a été perdue.</translation>
    </message>
    <message>
        <source>The encrypted connection could not be set up.</source>
        <translation>La connexion chiffrée n&apos;a pas pu être établie.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate cannot be verified.</source>
        <translation>Le certificat du serveur ne peut pas être vérifié.</translation>
    </message>
    <message>
        <source>The server refuses to encrypt the connection.</source>
        <translation>Le serveur refuse de chiffrer la connexion.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not the one you trusted before.</source>
        <translation>Le certificat du serveur n&apos;est pas celui auquel vous avez fait confiance auparavant.</translation>
    </message>
    <message>
        <source>The network library reports: %1</source>
        <translation>La bibliothèque réseau signale : %1</translation>
    </message>
    <message>
        <source>The server does not let files be renamed, so the new page cannot take the place of the old one in one step.</source>
        <translation>Le serveur ne permet pas de renommer les fichiers : la nouvelle page ne peut pas prendre la place de l&apos;ancienne en une seule étape.</translation>
    </message>
    <message>
        <source>The server still holds the old page, unchanged.</source>
        <translation>Le serveur contient toujours l&apos;ancienne page, inchangée.</translation>
    </message>
    <message>
        <source>The server holds no page under its name now: the old page is kept on it as %1, and the new one as %2.</source>
        <translation>Le serveur ne contient plus de page sous son nom : l&apos;ancienne page y est gardée sous le nom %1, et la nouvelle sous le nom %2.</translation>
    </message>
    <message>
        <source>The server holds no whole page now: the page written in place of the old one was cut short. Upload again.</source>
        <translation>Le serveur ne contient plus de page entière : la page écrite à la place de l&apos;ancienne a été coupée. Envoyez-la de nouveau.</translation>
    </message>
</context>
<context>
    <name>ftp_functions</name>
    <message>
        <source>Kinoshelf - Upload file</source>
        <translation>Kinoshelf - Envoi du fichier</translation>
    </message>
    <message>
        <source>Kinoshelf - Error</source>
        <translation>Kinoshelf - Erreur</translation>
    </message>
    <message>
        <source>Some needed parameters to upload file are missing.
Please set all FTP parameters in configuration menu</source>
        <translation>Des paramètres nécessaires à l&apos;envoi du fichier sont manquants.
Veuillez renseigner tous les paramètres FTP dans le menu de configuration</translation>
    </message>
    <message>
        <source>File cannot be opened</source>
        <translation>Le fichier ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>Enter password</source>
        <translation>Saisissez le mot de passe</translation>
    </message>
    <message>
        <source>Works.</source>
        <translation>En cours.</translation>
    </message>
    <message>
        <source>Upload progress</source>
        <translation>Progression de l&apos;envoi</translation>
    </message>
    <message>
        <source>Informations : </source>
        <translation>Informations : </translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Error has occured during transfert.
 Return error is : 

</source>
        <translation>Une erreur est survenue pendant le transfert.
 L&apos;erreur renvoyée est : 

</translation>
    </message>
    <message>
        <source>Upload done.</source>
        <translation>Envoi terminé.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The upload was cancelled.</source>
        <translation>L&apos;envoi a été annulé.</translation>
    </message>
    <message>
        <source>The server refused encryption: the login, the password and the page travel unencrypted.</source>
        <translation>Le serveur a refusé le chiffrement : l&apos;identifiant, le mot de passe et la page circulent en clair.</translation>
    </message>
    <message>
        <source>The certificate of the server %1 is not the one you trusted before. If it was not renewed on the server, another machine may be posing as your server.

SHA-256 fingerprint of the new certificate:
%2

Go on with this upload and trust the new certificate from now on?</source>
        <translation>Le certificat du serveur %1 n&apos;est pas celui auquel vous avez fait confiance auparavant. S&apos;il n&apos;a pas été renouvelé sur le serveur, une autre machine se fait peut-être passer pour votre serveur.

Empreinte SHA-256 du nouveau certificat :
%2

Poursuivre cet envoi et faire confiance au nouveau certificat désormais ?</translation>
    </message>
    <message>
        <source>The server %1 offers an encrypted connection, but its certificate cannot be verified. Home servers often make their own certificate; it may also mean that another machine is posing as your server.

SHA-256 fingerprint of the certificate:
%2

Go on with this upload and trust this certificate for this server from now on?</source>
        <translation>Le serveur %1 propose une connexion chiffrée, mais son certificat ne peut pas être vérifié. Les serveurs domestiques fabriquent souvent leur propre certificat ; cela peut aussi signifier qu&apos;une autre machine se fait passer pour votre serveur.

Empreinte SHA-256 du certificat :
%2

Poursuivre cet envoi et faire confiance à ce certificat pour ce serveur désormais ?</translation>
    </message>
    <message>
        <source>The server %1 does not let files be renamed, so the new page cannot take the place of the old one in one step. The server still holds the old page, unchanged.

Write the new page directly over the old one? While it is being written, visitors see only part of it, and if the transfer breaks, the server is left without a whole page.</source>
        <translation>Le serveur %1 ne permet pas de renommer les fichiers : la nouvelle page ne peut pas prendre la place de l&apos;ancienne en une seule étape. Le serveur contient toujours l&apos;ancienne page, inchangée.

Écrire la nouvelle page directement par-dessus l&apos;ancienne ? Pendant l&apos;écriture, les visiteurs n&apos;en voient qu&apos;une partie, et si le transfert est coupé, le serveur reste sans page entière.</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
</context>
<context>
    <name>import_list</name>
    <message>
        <source>Kinoshelf - Import a list</source>
        <translation>Kinoshelf - Importer une liste</translation>
    </message>
    <message>
        <source>Nothing was imported: no snapshot of the catalogue could be taken first.
%1</source>
        <translation>Rien n&apos;a été importé : aucun instantané du catalogue n&apos;a pu être pris d&apos;abord.
%1</translation>
    </message>
    <message>
        <source>The file %1 is too large to be a list of titles.</source>
        <translation>Le fichier %1 est trop grand pour être une liste de titres.</translation>
    </message>
    <message>
        <source>The file %1 cannot be read:
%2</source>
        <translation>Le fichier %1 ne peut pas être lu :
%2</translation>
    </message>
    <message>
        <source>No column of titles was found in %1.</source>
        <translation>Aucune colonne de titres n&apos;a été trouvée dans %1.</translation>
    </message>
    <message>
        <source>Nothing was imported: the catalogue cannot be read now.
%1</source>
        <translation>Rien n&apos;a été importé : le catalogue ne peut pas être lu pour le moment.
%1</translation>
    </message>
    <message>
        <source>Nothing was imported from %1.
%2</source>
        <translation>Rien n&apos;a été importé de %1.
%2</translation>
    </message>
    <message>
        <source>The file %1 is %2, not a list of titles as text: nothing was imported.
Open it in the program that made it and save it as CSV, then import that file.</source>
        <translation>Le fichier %1 est %2, pas une liste de titres en texte : rien n&apos;a été importé.
Ouvrez-le dans le programme qui l&apos;a créé et enregistrez-le en CSV, puis importez ce fichier.</translation>
    </message>
    <message>
        <source>not UTF-8 like the rest of the file: read as Windows-1252</source>
        <translation>pas en UTF-8 comme le reste du fichier : lu en Windows-1252</translation>
    </message>
    <message>
        <source>Importing the titles</source>
        <translation>Import des titres</translation>
    </message>
    <message>
        <source>Titles imported</source>
        <translation>Titres importés</translation>
    </message>
    <message>
        <source>Nothing was imported: the catalogue is as it was before the import.</source>
        <translation>Rien n&apos;a été importé : le catalogue est tel qu&apos;il était avant l&apos;import.</translation>
    </message>
</context>
<context>
    <name>import_plan</name>
    <message>
        <source>the borrower name &quot;%1&quot; is longer than %2 characters</source>
        <translation>le nom d&apos;emprunteur « %1 » dépasse %2 caractères</translation>
    </message>
</context>
<context>
    <name>import_preview</name>
    <message>
        <source>Kinoshelf - Import a list</source>
        <translation>Kinoshelf - Importer une liste</translation>
    </message>
    <message>
        <source>Titles read from %1. Nothing is written before you press Import.</source>
        <translation>Titres lus dans %1. Rien n&apos;est écrit avant que vous appuyiez sur Importer.</translation>
    </message>
    <message>
        <source>New titles to add:</source>
        <translation>Nouveaux titres à ajouter :</translation>
    </message>
    <message>
        <source>Already in the catalogue (same title and disc type), skipped:</source>
        <translation>Déjà dans le catalogue (même titre et même type de disque), ignorés :</translation>
    </message>
    <message>
        <source>Lines that are not imported:</source>
        <translation>Lignes non importées :</translation>
    </message>
    <message>
        <source>Lines that are not imported, and &amp;why:</source>
        <translation>Lignes non importées, et &amp;pourquoi :</translation>
    </message>
    <message>
        <source>Lines that are not imported, and why</source>
        <translation>Lignes non importées, et pourquoi</translation>
    </message>
    <message>
        <source>&amp;Disc type of the lines without one:</source>
        <translation>Type de &amp;disque des lignes qui n&apos;en ont pas :</translation>
    </message>
    <message>
        <source>Disc type of the lines without one</source>
        <translation>Type de disque des lignes qui n&apos;en ont pas</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>&amp;Take over the %1 lent titles of the list as loans, dated today (%2), the day of the import</source>
        <translation>&amp;Reprendre les %1 titres prêtés de la liste comme prêts, datés d&apos;aujourd&apos;hui (%2), le jour de l&apos;import</translation>
    </message>
    <message>
        <source>the title is longer than %1 characters: %2</source>
        <translation>le titre dépasse %1 caractères : %2</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Ligne %1 : %2</translation>
    </message>
    <message>
        <source>Titles taken from the &amp;column:</source>
        <translation>Titres pris dans la &amp;colonne :</translation>
    </message>
    <message>
        <source>Titles taken from the column</source>
        <translation>Titres pris dans la colonne</translation>
    </message>
    <message>
        <source>The &amp;first titles, as they will be stored:</source>
        <translation>Les premiers &amp;titres, tels qu&apos;ils seront enregistrés :</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Disc type</source>
        <translation>Type de disque</translation>
    </message>
    <message>
        <source>Lent</source>
        <translation>Prêté</translation>
    </message>
    <message>
        <source>Borrower</source>
        <translation>Emprunteur</translation>
    </message>
    <message>
        <source>The first titles, as they will be stored</source>
        <translation>Les premiers titres, tels qu&apos;ils seront enregistrés</translation>
    </message>
    <message>
        <source>Repeated in the list, imported once:</source>
        <translation>Répétés dans la liste, importés une fois :</translation>
    </message>
    <message>
        <source>Lines imported with a change:</source>
        <translation>Lignes importées avec un changement :</translation>
    </message>
    <message>
        <source>Lines imported with a c&amp;hange, and which:</source>
        <translation>Lignes importées avec un c&amp;hangement, et lequel :</translation>
    </message>
    <message>
        <source>Lines imported with a change, and which</source>
        <translation>Lignes importées avec un changement, et lequel</translation>
    </message>
    <message>
        <source>column %1</source>
        <translation>colonne %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 (DVD), %2 (BLURAY)</source>
        <translation>%1 (DVD), %2 (BLURAY)</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>OUI</translation>
    </message>
    <message>
        <source>... and %1 more lines</source>
        <translation>... et %1 lignes de plus</translation>
    </message>
    <message>
        <source>the same title and disc type as an earlier line: imported once</source>
        <translation>le même titre et le même type de disque qu&apos;une ligne précédente : importé une fois</translation>
    </message>
</context>
<context>
    <name>interface_language</name>
    <message>
        <source>en</source>
        <comment>The code of the language of this translation: fr in French</comment>
        <translation>fr</translation>
    </message>
</context>
<context>
    <name>lent_menu</name>
    <message>
        <source>Kinoshelf - Lent title</source>
        <translation>Kinoshelf - Prêter un titre</translation>
    </message>
    <message>
        <source>What is the borrower name ?</source>
        <translation>Quel est le nom de l&apos;emprunteur ?</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>You don&apos;t enter a correct name (empty)</source>
        <translation>Vous n&apos;avez pas saisi de nom correct (vide)</translation>
    </message>
    <message>
        <source>Borrower name have to be less than </source>
        <translation>Le nom de l&apos;emprunteur doit faire moins de </translation>
    </message>
    <message>
        <source> characters.</source>
        <translation> caractères.</translation>
    </message>
    <message>
        <source>Title </source>
        <translation>Le titre </translation>
    </message>
    <message>
        <source> is available in Bluray and DVD
</source>
        <translation> est disponible en Bluray et en DVD
</translation>
    </message>
    <message>
        <source>Which disc(s) do you lent?</source>
        <translation>Quel(s) disque(s) prêtez-vous ?</translation>
    </message>
    <message>
        <source> is already lent. Do you want to change the name of the borrower</source>
        <translation> est déjà prêté. Voulez-vous changer le nom de l&apos;emprunteur</translation>
    </message>
    <message>
        <source>Combo seems to be lent at two different person.
DVD : </source>
        <translation>Le combo semble être prêté à deux personnes différentes.
DVD : </translation>
    </message>
    <message>
        <source>
 BLURAY : </source>
        <translation>
 BLURAY : </translation>
    </message>
    <message>
        <source>Title : </source>
        <translation>Titre : </translation>
    </message>
    <message>
        <source> is available in Bluray and DVD
Which disc do you want to choose?</source>
        <translation> est disponible en Bluray et en DVD
Quel disque voulez-vous choisir ?</translation>
    </message>
    <message>
        <source>lent to : </source>
        <translation>prêté à : </translation>
    </message>
    <message>
        <source>Movie title : </source>
        <translation>Titre du film : </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Search pattern is not valid (empty)</source>
        <translation>Le motif de recherche n&apos;est pas valide (vide)</translation>
    </message>
    <message>
        <source>There is no title matching your request</source>
        <translation>Aucun titre ne correspond à votre demande</translation>
    </message>
    <message>
        <source>Kinoshelf - Lent titles</source>
        <translation>Kinoshelf - Titres prêtés</translation>
    </message>
    <message>
        <source>Kinoshelf - Title back</source>
        <translation>Kinoshelf - Retour d&apos;un titre</translation>
    </message>
    <message>
        <source>There is no lent titles</source>
        <translation>Il n&apos;y a aucun titre prêté</translation>
    </message>
    <message>
        <source>There is not such title among lent titles</source>
        <translation>Il n&apos;y a pas de tel titre parmi les titres prêtés</translation>
    </message>
    <message>
        <source>Title (or disc) is not lent.</source>
        <translation>Le titre (ou le disque) n&apos;est pas prêté.</translation>
    </message>
    <message>
        <source>Titles lent so far</source>
        <translation>Titres prêtés jusqu&apos;ici</translation>
    </message>
    <message>
        <source>Matching titles</source>
        <translation>Titres trouvés</translation>
    </message>
    <message>
        <source>Matching lent titles</source>
        <translation>Titres prêtés trouvés</translation>
    </message>
</context>
<context>
    <name>list_decoding</name>
    <message>
        <source>a spreadsheet</source>
        <translation>un classeur de tableur</translation>
    </message>
    <message>
        <source>a text document</source>
        <translation>un document texte</translation>
    </message>
    <message>
        <source>a Tellico collection</source>
        <translation>une collection Tellico</translation>
    </message>
    <message>
        <source>an archive (zip)</source>
        <translation>une archive (zip)</translation>
    </message>
    <message>
        <source>a spreadsheet or document of older Office versions</source>
        <translation>un classeur ou document d&apos;une ancienne version d&apos;Office</translation>
    </message>
    <message>
        <source>an archive</source>
        <translation>une archive</translation>
    </message>
    <message>
        <source>an image</source>
        <translation>une image</translation>
    </message>
    <message>
        <source>a PDF document</source>
        <translation>un document PDF</translation>
    </message>
    <message>
        <source>a database</source>
        <translation>une base de données</translation>
    </message>
    <message>
        <source>not text</source>
        <translation>pas du texte</translation>
    </message>
</context>
<context>
    <name>list_order_reading</name>
    <message>
        <source>Kinoshelf - Titles</source>
        <translation>Kinoshelf - Titres</translation>
    </message>
    <message>
        <source>Reading the list of titles</source>
        <translation>Lecture de la liste des titres</translation>
    </message>
</context>
<context>
    <name>list_reader</name>
    <message>
        <source>no title</source>
        <translation>pas de titre</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a disc type</source>
        <translation>« %1 » n&apos;est pas un type de disque</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the lent column is neither yes nor no</source>
        <translation>« %1 » dans la colonne des prêts n&apos;est ni oui ni non</translation>
    </message>
    <message>
        <source>a double quote opened here is never closed</source>
        <translation>un guillemet ouvert ici n&apos;est jamais fermé</translation>
    </message>
    <message>
        <source>taken into the double quote opened on line %1, which is never closed</source>
        <translation>pris dans le guillemet ouvert à la ligne %1, qui n&apos;est jamais fermé</translation>
    </message>
    <message>
        <source>lent, but to nobody named: imported as not lent</source>
        <translation>prêté, mais à personne de nommé : importé comme non prêté</translation>
    </message>
    <message>
        <source>the title runs over lines %1 to %2: joined with blanks</source>
        <translation>le titre court sur les lignes %1 à %2 : joint par des blancs</translation>
    </message>
    <message>
        <source>control characters taken out of the title</source>
        <translation>caractères de contrôle retirés du titre</translation>
    </message>
</context>
<context>
    <name>loan_overview</name>
    <message>
        <source>date unknown</source>
        <translation>date inconnue</translation>
    </message>
    <message>
        <source>since %1, today</source>
        <translation>depuis le %1, aujourd&apos;hui</translation>
    </message>
    <message>
        <source>since %1, 1 day</source>
        <translation>depuis le %1, 1 jour</translation>
    </message>
    <message>
        <source>since %1, %2 days</source>
        <translation>depuis le %1, %2 jours</translation>
    </message>
    <message>
        <source>1 day overdue</source>
        <translation>1 jour de retard</translation>
    </message>
    <message>
        <source>%1 days overdue</source>
        <translation>%1 jours de retard</translation>
    </message>
    <message>
        <source>1 week overdue</source>
        <translation>1 semaine de retard</translation>
    </message>
    <message>
        <source>%1 weeks overdue</source>
        <translation>%1 semaines de retard</translation>
    </message>
    <message>
        <source>1 disc</source>
        <translation>1 disque</translation>
    </message>
    <message>
        <source>%1 discs</source>
        <translation>%1 disques</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>, due %1</source>
        <translation>, à rendre le %1</translation>
    </message>
    <message>
        <source>Borrower</source>
        <translation>Emprunteur</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disque</translation>
    </message>
    <message>
        <source>Lent on</source>
        <translation>Prêté le</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Jours</translation>
    </message>
    <message>
        <source>Due on</source>
        <translation>À rendre le</translation>
    </message>
    <message>
        <source>Days overdue</source>
        <translation>Jours de retard</translation>
    </message>
</context>
<context>
    <name>loan_tooltip</name>
    <message>
        <source>Lent to %1 (date unknown)</source>
        <translation>Prêté à %1 (date inconnue)</translation>
    </message>
    <message>
        <source>today</source>
        <translation>aujourd&apos;hui</translation>
    </message>
    <message>
        <source>1 day ago</source>
        <translation>il y a 1 jour</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>il y a %1 jours</translation>
    </message>
    <message>
        <source>Lent to %1 on %2 (%3)</source>
        <translation>Prêté à %1 le %2 (%3)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>since %1</source>
        <translation>depuis le %1</translation>
    </message>
    <message>
        <source>on %1</source>
        <translation>le %1</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>du %1 au %2</translation>
    </message>
    <message>
        <source>to %1 %2</source>
        <translation>à %1 %2</translation>
    </message>
    <message>
        <source>to %1</source>
        <translation>à %1</translation>
    </message>
    <message>
        <source>and 1 more</source>
        <translation>et 1 autre</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 autres</translation>
    </message>
    <message>
        <source>Lent 1 time: %1</source>
        <translation>Prêté 1 fois : %1</translation>
    </message>
    <message>
        <source>Lent %1 times: %2</source>
        <translation>Prêté %1 fois : %2</translation>
    </message>
    <message>
        <source>%1 (%2, since %3)</source>
        <translation>%1 (%2, depuis le %3)</translation>
    </message>
    <message>
        <source>%1 also has: %2</source>
        <translation>%1 a aussi : %2</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
</context>
<context>
    <name>loans_model</name>
    <message>
        <source>no due date</source>
        <translation>sans date de retour</translation>
    </message>
    <message>
        <source>due %1</source>
        <translation>à rendre le %1</translation>
    </message>
    <message>
        <source>%1, %2 overdue</source>
        <translation>%1, %2 en retard</translation>
    </message>
    <message>
        <source>%1 overdue</source>
        <translation>%1 en retard</translation>
    </message>
    <message>
        <source>Borrower / title</source>
        <translation>Emprunteur / titre</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disque</translation>
    </message>
    <message>
        <source>Lent</source>
        <translation>Prêté</translation>
    </message>
    <message>
        <source>Due back</source>
        <translation>À rendre le</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Retard</translation>
    </message>
</context>
<context>
    <name>loans_window</name>
    <message>
        <source>Kinoshelf - Loans by borrower</source>
        <translation>Kinoshelf - Prêts par emprunteur</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <source>Loan &amp;period (weeks):</source>
        <translation>&amp;Durée de prêt (semaines) :</translation>
    </message>
    <message>
        <source>Loan period (weeks)</source>
        <translation>Durée de prêt (semaines)</translation>
    </message>
    <message>
        <source>Show &amp;overdue only</source>
        <translation>Seulement les &amp;retards</translation>
    </message>
    <message>
        <source>Loans by borrower</source>
        <translation>Prêts par emprunteur</translation>
    </message>
    <message>
        <source>&amp;Loans:</source>
        <translation>&amp;Prêts :</translation>
    </message>
    <message>
        <source>&amp;Due date:</source>
        <translation>Date de re&amp;tour :</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Date de retour</translation>
    </message>
    <message>
        <source>&amp;Set due date</source>
        <translation>&amp;Appliquer la date</translation>
    </message>
    <message>
        <source>&amp;Return selected discs</source>
        <translation>Re&amp;ndre les disques choisis</translation>
    </message>
    <message>
        <source>The loans cannot be read from the database.</source>
        <translation>Les prêts ne peuvent pas être lus dans la base de données.</translation>
    </message>
    <message>
        <source>Nothing is lent.</source>
        <translation>Rien n&apos;est prêté.</translation>
    </message>
    <message>
        <source>%1 borrowers, %2, %3 overdue</source>
        <translation>%1 emprunteurs, %2, %3 en retard</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>The loan period cannot be kept in the settings file; it holds until Kinoshelf ends.</source>
        <translation>La durée de prêt ne peut pas être enregistrée dans le fichier des paramètres ; elle vaut jusqu&apos;à la fin de Kinoshelf.</translation>
    </message>
    <message>
        <source>Clear d&amp;ue date</source>
        <translation>&amp;Effacer la date</translation>
    </message>
</context>
<context>
    <name>menu_forms</name>
    <message>
        <source>No longer in the catalogue, so left out:
%1
Another window of Kinoshelf or another program has removed or renamed it since the list was shown. The list now shows the catalogue as it is.</source>
        <translation>N&apos;est plus dans le catalogue, donc laissé de côté :
%1
Une autre fenêtre de Kinoshelf ou un autre programme l&apos;a supprimé ou renommé depuis l&apos;affichage de la liste. La liste montre maintenant le catalogue tel qu&apos;il est.</translation>
    </message>
</context>
<context>
    <name>options_menu</name>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>Port is not valid. 
  (Port must be a number and not be 0 (by default 21))</source>
        <translation>Le port n&apos;est pas valide. 
  (Le port doit être un nombre différent de 0 (21 par défaut))</translation>
    </message>
    <message>
        <source>Kinoshelf - Configuration</source>
        <translation>Kinoshelf - Configuration</translation>
    </message>
    <message>
        <source>FTP port : </source>
        <translation>Port FTP : </translation>
    </message>
    <message>
        <source>Path is not valid.
 Path must start by &apos;/&apos;</source>
        <translation>Le chemin n&apos;est pas valide.
 Le chemin doit commencer par &apos;/&apos;</translation>
    </message>
    <message>
        <source>FTP path : </source>
        <translation>Chemin FTP : </translation>
    </message>
    <message>
        <source>Login have to contain only alphanumeric characters and &apos;_&apos;.</source>
        <translation>L&apos;identifiant ne doit contenir que des caractères alphanumériques et &apos;_&apos;.</translation>
    </message>
    <message>
        <source>FTP login : </source>
        <translation>Identifiant FTP : </translation>
    </message>
    <message>
        <source>Kinoshelf - Restart</source>
        <translation>Kinoshelf - Redémarrage</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Base de données</translation>
    </message>
    <message>
        <source>FTP connection</source>
        <translation>Connexion FTP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source>Don&apos;t keep</source>
        <translation>Ne pas conserver</translation>
    </message>
    <message>
        <source>Program language</source>
        <translation>Langue du programme</translation>
    </message>
    <message>
        <source>Keep borrower names</source>
        <translation>Conserver les noms des emprunteurs</translation>
    </message>
    <message>
        <source>Use an other database</source>
        <translation>Utiliser une autre base de données</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Path to database file : </source>
        <translation>Chemin du fichier de base de données : </translation>
    </message>
    <message>
        <source>Host  : </source>
        <translation>Hôte  : </translation>
    </message>
    <message>
        <source>Port  : </source>
        <translation>Port  : </translation>
    </message>
    <message>
        <source>Path  : </source>
        <translation>Chemin  : </translation>
    </message>
    <message>
        <source>Login : </source>
        <translation>Identifiant : </translation>
    </message>
    <message>
        <source>Password : </source>
        <translation>Mot de passe : </translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>Settings file cannot be opened</source>
        <translation>Le fichier de configuration ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>Ctrl+PgDown</source>
        <comment>Shortcut to the next tab of the configuration</comment>
        <translation>Ctrl+PgDown</translation>
    </message>
    <message>
        <source>Ctrl+PgUp</source>
        <comment>Shortcut to the previous tab of the configuration</comment>
        <translation>Ctrl+PgUp</translation>
    </message>
    <message>
        <source>Choose the database file</source>
        <translation>Choisir le fichier de base de données</translation>
    </message>
    <message>
        <source>The settings file %1 is read-only, so it is left as it is: none of these settings is saved.
Make the file writable, then change the settings again.</source>
        <translation>Le fichier de paramètres %1 est en lecture seule, il est donc laissé tel quel : aucun de ces paramètres n&apos;est enregistré.
Rendez le fichier modifiable, puis changez de nouveau les paramètres.</translation>
    </message>
    <message>
        <source>The settings cannot be saved in %1:
%2
None of these settings is saved.</source>
        <translation>Les paramètres ne peuvent pas être enregistrés dans %1 :
%2
Aucun de ces paramètres n&apos;est enregistré.</translation>
    </message>
</context>
<context>
    <name>packaged_list</name>
    <message>
        <source>It is not a zip file, as spreadsheets and Tellico collections are.</source>
        <translation>Ce n&apos;est pas un fichier zip, comme le sont les classeurs et les collections Tellico.</translation>
    </message>
    <message>
        <source>It holds no Tellico collection (tellico.xml).</source>
        <translation>Il ne contient aucune collection Tellico (tellico.xml).</translation>
    </message>
    <message>
        <source>Its first sheet cannot be read: save it as CSV and import that file.</source>
        <translation>Sa première feuille ne peut pas être lue : enregistrez-le en CSV et importez ce fichier.</translation>
    </message>
</context>
<context>
    <name>settings_file</name>
    <message>
        <source>No room for the new settings in %1.</source>
        <translation>Pas de place pour les nouveaux paramètres dans %1.</translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation>Le fichier est en lecture seule.</translation>
    </message>
    <message>
        <source>The settings cannot be written to %1:
%2
Kinoshelf goes on without them; what it would have written there is lost at the end of this run.</source>
        <translation>Les paramètres ne peuvent pas être écrits dans %1 :
%2
Kinoshelf continue sans eux ; ce qu&apos;il y aurait écrit est perdu à la fin de cette exécution.</translation>
    </message>
    <message>
        <source>The server %1 encrypted this upload, but it could not be remembered: a later upload to it cannot tell a refusal to encrypt from another machine posing as it.
%2</source>
        <translation>Le serveur %1 a chiffré cet envoi, mais il n&apos;a pas pu être retenu : un envoi ultérieur vers lui ne pourra pas distinguer un refus de chiffrer d&apos;une autre machine se faisant passer pour lui.
%2</translation>
    </message>
</context>
<context>
    <name>sql_functions</name>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>The database path %1 cannot be used:
%2
It is left as it is, and no database is in use until you choose a database file in the configuration menu.</source>
        <translation>Le chemin de base de données %1 ne peut pas être utilisé :
%2
Il est laissé tel quel, et aucune base de données n&apos;est utilisée tant que vous n&apos;avez pas choisi un fichier de base de données dans le menu de configuration.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>The database file %1 cannot be read:
%2
It cannot be moved aside either (%3), so it is left as it is.
Move it away yourself, then start Kinoshelf again.</source>
        <translation>Le fichier de base de données %1 ne peut pas être lu :
%2
Il ne peut pas non plus être mis de côté (%3) ; il est donc laissé tel quel.
Déplacez-le vous-même, puis relancez Kinoshelf.</translation>
    </message>
    <message>
        <source>The database file %1 cannot be read:
%2
It is kept as %3.</source>
        <translation>Le fichier de base de données %1 ne peut pas être lu :
%2
Il est conservé sous le nom %3.</translation>
    </message>
    <message>
        <source>The database file %1 cannot be written:
%2
Titles can be viewed, but no change can be saved. Give your user the right to write this file and its folder, or choose another database file in the configuration menu.</source>
        <translation>Le fichier de base de données %1 ne peut pas être écrit :
%2
Les titres peuvent être consultés, mais aucune modification ne peut être enregistrée. Donnez à votre utilisateur le droit d&apos;écrire ce fichier et son dossier, ou choisissez un autre fichier de base de données dans le menu de configuration.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>C&apos;est un dossier, pas un fichier.</translation>
    </message>
    <message>
        <source>It is the program&apos;s settings file.</source>
        <translation>C&apos;est le fichier de paramètres du programme.</translation>
    </message>
    <message>
        <source>It is not a Kinoshelf database.</source>
        <translation>Ce n&apos;est pas une base de données Kinoshelf.</translation>
    </message>
    <message>
        <source>The database file %1 does not exist.</source>
        <translation>Le fichier de base de données %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The backup copy %1 is damaged:
%2
Nothing has been copied from it; it is kept as %3.</source>
        <translation>La copie de sauvegarde %1 est endommagée :
%2
Rien n&apos;en a été copié ; elle est conservée sous le nom %3.</translation>
    </message>
    <message>
        <source>The backup copy %1 is damaged:
%2
Nothing has been copied from it.</source>
        <translation>La copie de sauvegarde %1 est endommagée :
%2
Rien n&apos;en a été copié.</translation>
    </message>
    <message>
        <source>Database cannot be opened.
Backup will be load if exists</source>
        <translation>La base de données ne peut pas être ouverte.
La sauvegarde sera chargée si elle existe</translation>
    </message>
    <message>
        <source>Backup Database cannot be opened.
Create a new database or set a new one in configuration menu</source>
        <translation>La sauvegarde de la base de données ne peut pas être ouverte.
Créez une nouvelle base ou choisissez-en une autre dans le menu de configuration</translation>
    </message>
    <message>
        <source>SQL driver is not available</source>
        <translation>Le pilote SQL n&apos;est pas disponible</translation>
    </message>
    <message>
        <source>The SQL driver used to open database is not available.
The program cannot be used.</source>
        <translation>Le pilote SQL utilisé pour ouvrir la base de données n&apos;est pas disponible.
Le programme ne peut pas être utilisé.</translation>
    </message>
    <message>
        <source>
Please report this error to kinoshelf at example dot org.</source>
        <translation>
Merci de signaler cette erreur à kinoshelf arobase example point org.</translation>
    </message>
    <message>
        <source>No database is in use.</source>
        <translation>Aucune base de données n&apos;est utilisée.</translation>
    </message>
    <message>
        <source>Opening database failed</source>
        <translation>Échec de l&apos;ouverture de la base de données</translation>
    </message>
    <message>
        <source>An error has occured when try to open database.
Return error is :
</source>
        <translation>Une erreur est survenue à l&apos;ouverture de la base de données.
L&apos;erreur renvoyée est :
</translation>
    </message>
    <message>
        <source>Database cannot be modified.
Return error is :
</source>
        <translation>La base de données ne peut pas être modifiée.
L&apos;erreur renvoyée est :
</translation>
    </message>
    <message>
        <source>The database file %1 cannot be read now:
%2
If another program is using the database, try again when it has finished.</source>
        <translation>Le fichier de base de données %1 ne peut pas être lu pour le moment :
%2
Si un autre programme utilise la base de données, réessayez quand il aura terminé.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Le fichier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The database file %1 cannot be read:
%2
It is left as it is. Start Kinoshelf with its window: it converts a database of an earlier version, and brings a lost or damaged one back from its backup.</source>
        <translation>Le fichier de base de données %1 ne peut pas être lu :
%2
Il est laissé tel quel. Lancez Kinoshelf avec sa fenêtre : il convertit une base d&apos;une version précédente, et rétablit une base perdue ou endommagée depuis sa copie de sauvegarde.</translation>
    </message>
    <message>
        <source>It holds no titles table of Kinoshelf.</source>
        <translation>Il ne contient pas de table de titres Kinoshelf.</translation>
    </message>
    <message>
        <source>It was written by an earlier version of Kinoshelf.</source>
        <translation>Il a été écrit par une version précédente de Kinoshelf.</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>The database file %1 is not there: the drive that holds it may not be connected, or it was moved or deleted.
Nothing has been made in its place, and Kinoshelf opens it again once it is there. Connect the drive and start Kinoshelf again, or choose another database file in the configuration menu.</source>
        <translation>Le fichier de base %1 n&apos;est pas là : le disque qui le contient n&apos;est peut-être pas branché, ou il a été déplacé ou supprimé.
Rien n&apos;a été créé à sa place, et Kinoshelf le rouvrira dès qu&apos;il sera là. Branchez le disque et relancez Kinoshelf, ou choisissez un autre fichier de base dans le menu de configuration.</translation>
    </message>
    <message numerus="yes">
        <source>The backup copy lacked %n title(s) of the damaged file, read from it and put back in the catalogue:
%1</source>
        <translation>
            <numerusform>Il manquait à la sauvegarde %n titre du fichier abîmé, lu dans celui-ci et remis dans le catalogue :
%1</numerusform>
            <numerusform>Il manquait à la sauvegarde %n titres du fichier abîmé, lus dans celui-ci et remis dans le catalogue :
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>Parts of the damaged file could not be read: titles added or changed since the backup copy was made may be missing. They can only be in %1.</source>
        <translation>Des parties du fichier abîmé n&apos;ont pas pu être lues : des titres ajoutés ou modifiés depuis la sauvegarde peuvent manquer. Ils ne peuvent se trouver que dans %1.</translation>
    </message>
    <message>
        <source>The database file %1 is damaged:
%2
The list cannot be read whole, so it shows no titles rather than some of them. Quit Kinoshelf and start it again: the damaged file is then kept aside under a name of its own, and the backup copy is brought back in its place.</source>
        <translation>Le fichier de base %1 est abîmé :
%2
La liste ne peut pas être lue en entier : elle n&apos;affiche donc aucun titre plutôt qu&apos;une partie d&apos;entre eux. Quittez Kinoshelf et relancez-le : le fichier abîmé est alors mis de côté sous un nom à lui, et la sauvegarde est rétablie à sa place.</translation>
    </message>
    <message numerus="yes">
        <source>%n title(s) changed since the backup copy was made, read from the damaged file and put back as they were changed:
%1</source>
        <translation>
            <numerusform>%n titre modifié depuis la sauvegarde, lu dans le fichier abîmé et remis tel qu&apos;il avait été modifié :
%1</numerusform>
            <numerusform>%n titres modifiés depuis la sauvegarde, lus dans le fichier abîmé et remis tels qu&apos;ils avaient été modifiés :
%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The loans of %n title(s), with their dates, read from the damaged file and put back:
%1</source>
        <translation>
            <numerusform>Les prêts de %n titre, avec leurs dates, lus dans le fichier abîmé et remis :
%1</numerusform>
            <numerusform>Les prêts de %n titres, avec leurs dates, lus dans le fichier abîmé et remis :
%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n remembered borrower name(s), read from the damaged file and put back:
%1</source>
        <translation>
            <numerusform>%n nom d&apos;emprunteur mémorisé, lu dans le fichier abîmé et remis :
%1</numerusform>
            <numerusform>%n noms d&apos;emprunteurs mémorisés, lus dans le fichier abîmé et remis :
%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>sqlite_reason</name>
    <message>
        <source>Another program is writing to the database.</source>
        <translation>Un autre programme écrit dans la base de données.</translation>
    </message>
    <message>
        <source>The database file is damaged.</source>
        <translation>Le fichier de base de données est endommagé.</translation>
    </message>
    <message>
        <source>The file is not a database.</source>
        <translation>Le fichier n&apos;est pas une base de données.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Le disque est plein.</translation>
    </message>
</context>
<context>
    <name>title_menu</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Type of disc : </source>
        <translation>Type de disque : </translation>
    </message>
    <message>
        <source>Kinoshelf - Add title</source>
        <translation>Kinoshelf - Ajouter un titre</translation>
    </message>
    <message>
        <source>Movie title  : </source>
        <translation>Titre du film  : </translation>
    </message>
    <message>
        <source>What is the title to add ? </source>
        <translation>Quel est le titre à ajouter ? </translation>
    </message>
    <message>
        <source>Length of title must be less than </source>
        <translation>La longueur du titre doit être inférieure à </translation>
    </message>
    <message>
        <source> characters.</source>
        <translation> caractères.</translation>
    </message>
    <message>
        <source>Kinoshelf - Search title</source>
        <translation>Kinoshelf - Rechercher un titre</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Avertissement</translation>
    </message>
    <message>
        <source>There is no title matching your request</source>
        <translation>Aucun titre ne correspond à votre demande</translation>
    </message>
    <message>
        <source>Movie title : </source>
        <translation>Titre du film : </translation>
    </message>
    <message>
        <source>Kinoshelf - Delete title</source>
        <translation>Kinoshelf - Supprimer un titre</translation>
    </message>
    <message>
        <source>There is no result matching your research</source>
        <translation>Aucun résultat ne correspond à votre recherche</translation>
    </message>
    <message>
        <source>Title </source>
        <translation>Le titre </translation>
    </message>
    <message>
        <source> is set as lent.
Do you want to delete it?</source>
        <translation> est prêté.
Voulez-vous le supprimer ?</translation>
    </message>
    <message>
        <source>Kinoshelf - Update title</source>
        <translation>Kinoshelf - Modifier un titre</translation>
    </message>
    <message>
        <source>There is no result matching your pattern</source>
        <translation>Aucun résultat ne correspond à votre motif</translation>
    </message>
    <message>
        <source>Movie Title  : </source>
        <translation>Titre du film  : </translation>
    </message>
    <message>
        <source>What is the new movie title :</source>
        <translation>Quel est le nouveau titre du film :</translation>
    </message>
    <message>
        <source>Title is lent. Do you want to update it anyway?
(Borrower name will be keep)</source>
        <translation>Le titre est prêté. Voulez-vous quand même le modifier ?
(Le nom de l&apos;emprunteur sera conservé)</translation>
    </message>
    <message>
        <source>%1, row %2</source>
        <translation>%1, ligne %2</translation>
    </message>
    <message>
        <source>Matching titles</source>
        <translation>Titres trouvés</translation>
    </message>
    <message>
        <source>Kinoshelf - Deleting titles</source>
        <translation>Kinoshelf - Suppression de titres</translation>
    </message>
    <message>
        <source>Deleting the titles</source>
        <translation>Suppression des titres</translation>
    </message>
    <message>
        <source>Titles deleted</source>
        <translation>Titres supprimés</translation>
    </message>
</context>
<context>
    <name>unattended_upload</name>
    <message>
        <source>Some needed parameters to upload file are missing.
Please set all FTP parameters in configuration menu</source>
        <translation>Des paramètres nécessaires à l&apos;envoi du fichier sont manquants.
Veuillez renseigner tous les paramètres FTP dans le menu de configuration</translation>
    </message>
    <message>
        <source>No FTP password is stored, and none can be asked for here. Store it in the configuration menu (FTP connection), or upload from the window, which asks for it.</source>
        <translation>Aucun mot de passe FTP n&apos;est enregistré, et aucun ne peut être demandé ici. Enregistrez-le dans le menu de configuration (Connexion FTP), ou envoyez depuis la fenêtre, qui le demande.</translation>
    </message>
    <message>
        <source>Writing the page %1</source>
        <translation>Écriture de la page %1</translation>
    </message>
    <message>
        <source>File cannot be opened: %1
%2</source>
        <translation>Le fichier ne peut pas être ouvert : %1
%2</translation>
    </message>
    <message>
        <source>Sending the page to %1 as %2</source>
        <translation>Envoi de la page à %1 sous le nom %2</translation>
    </message>
    <message>
        <source>Sent: %1%</source>
        <translation>Envoyé : %1 %</translation>
    </message>
    <message>
        <source>The server refused encryption: the login, the password and the page travel unencrypted.</source>
        <translation>Le serveur a refusé le chiffrement : l&apos;identifiant, le mot de passe et la page circulent en clair.</translation>
    </message>
    <message>
        <source>The certificate of the server %1 is not the one you trusted before. If it was renewed on the server, upload once from the Kinoshelf window to trust the new one; otherwise another machine may be posing as your server.
SHA-256 fingerprint of the new certificate:
%2
Nothing was sent.</source>
        <translation>Le certificat du serveur %1 n&apos;est pas celui que vous avez accepté auparavant. S&apos;il a été renouvelé sur le serveur, envoyez une fois depuis la fenêtre de Kinoshelf pour accepter le nouveau ; sinon, une autre machine se fait peut-être passer pour votre serveur.
Empreinte SHA-256 du nouveau certificat :
%2
Rien n&apos;a été envoyé.</translation>
    </message>
    <message>
        <source>The server %1 offers an encrypted connection, but its certificate cannot be verified. Upload once from the Kinoshelf window to trust this certificate; the uploads from the command line then use it.
SHA-256 fingerprint of the certificate:
%2
Nothing was sent.</source>
        <translation>Le serveur %1 propose une connexion chiffrée, mais son certificat ne peut pas être vérifié. Envoyez une fois depuis la fenêtre de Kinoshelf pour accepter ce certificat ; les envois depuis la ligne de commande l&apos;utilisent ensuite.
Empreinte SHA-256 du certificat :
%2
Rien n&apos;a été envoyé.</translation>
    </message>
    <message>
        <source>Error has occured during transfert.
 Return error is : 

</source>
        <translation>Une erreur est survenue pendant le transfert.
 L&apos;erreur renvoyée est : 

</translation>
    </message>
    <message>
        <source>Upload done.</source>
        <translation>Envoi terminé.</translation>
    </message>
    <message>
        <source>To write the page directly over the old one on such a server, run the upload with --upload-in-place.</source>
        <translation>Pour écrire la page directement par-dessus l&apos;ancienne sur un tel serveur, lancez l&apos;envoi avec --upload-in-place.</translation>
    </message>
</context>
<context>
    <name>upd_base</name>
    <message>
        <source>Nothing was changed; the update will be tried again at the next start.</source>
        <translation>Rien n&apos;a été modifié ; la mise à jour sera de nouveau tentée au prochain démarrage.</translation>
    </message>
    <message>
        <source>The disk is full: the database could not be updated.
Nothing was changed; free some space and start the program again to update it.</source>
        <translation>Le disque est plein : la base de données n&apos;a pas pu être mise à jour.
Rien n&apos;a été modifié ; libérez de la place et relancez le programme pour la mettre à jour.</translation>
    </message>
    <message>
        <source>The database could not be updated.</source>
        <translation>La base de données n&apos;a pas pu être mise à jour.</translation>
    </message>
    <message>
        <source>
Return error is :
</source>
        <translation>
L&apos;erreur renvoyée est :
</translation>
    </message>
    <message>
        <source>The database could not be updated: the file %1 cannot be written.</source>
        <translation>La base de données n&apos;a pas pu être mise à jour : le fichier %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>Update database : Table films</source>
        <translation>Mise à jour de la base : Table films</translation>
    </message>
    <message>
        <source>Update database : Table borrower</source>
        <translation>Mise à jour de la base : Table emprunteurs</translation>
    </message>
    <message>
        <source>The database has been updated, but %1 of its %2 rows could not be carried over.
They are kept in %3 and in the safety copy %4.</source>
        <translation>La base de données a été mise à jour, mais %1 de ses %2 lignes n&apos;ont pas pu être reprises.
Elles sont conservées dans %3 et dans la copie de sécurité %4.</translation>
    </message>
</context>
</TS>
