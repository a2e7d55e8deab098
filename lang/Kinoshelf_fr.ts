<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Kinoshelf</source>
        <translation>Kinoshelf</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
    </message>
    <message>
        <source>Database cannot be update, please use Reinit function to create a new one.</source>
        <translation>La base de données ne peut pas être mise à jour, utilisez la fonction Réinitialiser pour en créer une nouvelle.</translation>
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
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>SQL driver is not available</source>
        <translation>Le pilote SQL n'est pas disponible</translation>
    </message>
    <message>
        <source>The SQL driver used to open database is not available.
The program cannot be used.</source>
        <translation>Le pilote SQL utilisé pour ouvrir la base de données n'est pas disponible.
Le programme ne peut pas être utilisé.</translation>
    </message>
    <message>
        <source>Kinoshelf - Warning</source>
        <translation>Kinoshelf - Attention</translation>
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
        <source>Opening database failed</source>
        <translation>Échec de l'ouverture de la base de données</translation>
    </message>
    <message>
        <source>An error has occured when try to open database.
Return error is :
</source>
        <translation>Une erreur est survenue à l'ouverture de la base de données.
L'erreur renvoyée est :
</translation>
    </message>
    <message>
        <source>Database cannot be modified.
Return error is :
</source>
        <translation>La base de données ne peut pas être modifiée.
L'erreur renvoyée est :
</translation>
    </message>
    <message>
        <source>
Please report this error to kinoshelf at example dot org.</source>
        <translation>
Merci de signaler cette erreur à kinoshelf arobase example point org.</translation>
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
        <source>Database update</source>
        <translation>Mise à jour de la base</translation>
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
        <translation>Le fichier d'aide ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>Kinoshelf - About</source>
        <translation>Kinoshelf - À propos</translation>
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
</TS>