#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The glyphs of the outline icon font (lucide 0.257.0, whose code points are
// assigned alphabetically: never upgrade it), one constant per role. Arrows
// are in their right-to-left form: "back" points right. In QML: Icons.Close.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Icons only holds glyph constants")

public:
    enum Glyph {
        Alert = 0xF10D, // alert-triangle: failed download status; 'irreversible' row of the account-deletion warning
        Update = 0xF14B, // arrow-down-to-line: optional-update chip in the title bar
        BackArrow = 0xF155, // arrow-right: title-bar and player back buttons, ticket view back (points right: RTL)
        Bell = 0xF19C, // bell: notifications button
        BellOff = 0xF19F, // bell-off: empty notifications page
        Bookmark = 0xF1BD, // bookmark: outline bookmark: saves nav item, save buttons, watchlist shortcut/count card
        BookmarkMinus = 0xF1BE, // bookmark-minus: 'watch list deleted' row of the account-deletion warning
        Calendar = 0xF1D2, // calendar: release-year filter field
        Check = 0xF1EE, // check: ticked option mark, 'seen' episode, plan feature rows
        CheckAll = 0xF1EF, // check-check: 'mark all read' in notifications
        CheckCircle = 0xF1F1, // check-circle-2: completed download status
        ChevronDown =
            0xF1F5, // chevron-down: select/filter buttons, collapsed section, 'next' round button, season card
        ChevronForward = 0xF1F9, // chevron-left: carousel forward arrow (points left: RTL)
        ChevronBack = 0xF1FB, // chevron-right: carousel back arrow, advanced-search field header (points right: RTL)
        ChevronUp = 0xF1FD, // chevron-up: search-history 'close' footer, expanded section, 'previous' round button
        Clapperboard = 0xF217, // clapperboard: reels nav item and shortcut, trailer button, requests count/button
        Clock = 0xF221, // clock: search-history panel header
        Copy = 0xF252, // copy: copy link / copy all / copy invite code; also the window 'restore' caption glyph
        Crown = 0xF269, // crown: VIP: nav item, account chip, subscribe buttons, plan header, deletion warning
        Download = 0xF287, // download: downloads nav item, download actions, 'install again' button
        DownloadAll = 0xF288, // download-cloud: 'download all' footer link of a season
        ExternalLink = 0xF29B, // external-link: 'download from site', re-open payment page, open support link
        EyeOff = 0xF29D, // eye-off: spoiler-hidden comment cover
        Film = 0xF2DF, // film: movies nav item, genre field, request shortcut, reel link chip
        Flag = 0xF2E5, // flag: country filter field
        Folder = 0xF30A, // folder-open: open downloads folder / reveal in folder
        Gauge = 0xF328, // gauge: player playback-speed menu
        Globe = 0xF33A, // globe: 'download with browser' choice
        Headphones = 0xF353, // headphones: support-ticket shortcut
        Heart = 0xF354, // heart: outline heart: reel like, comment like
        History = 0xF35D, // history: search-history chip
        Home = 0xF35E, // home: home nav item
        Layers = 0xF387, // layers: season-picker heading
        Dashboard = 0xF389, // layout-dashboard: profile/dashboard nav item
        Grid = 0xF38A, // layout-grid: categories nav item
        Library = 0xF391, // library: collections nav item
        ListPlus = 0xF3A2, // list-plus: new list / add to list
        ListVideo = 0xF3A7, // list-video: public lists nav item and shortcut
        Lock = 0xF3AE, // lock: locked episode; unavailable (free-mode) link button
        LogIn = 0xF3AF, // log-in: sign-in buttons
        LogOut = 0xF3B0, // log-out: sign-out button
        Maximize = 0xF3C3, // maximize: player: enter full screen
        Menu = 0xF3CA, // menu: navigation-rail toggle
        MessageCircle = 0xF3CD, // message-circle: reel comments button
        MessageSquare = 0xF3CE, // message-square: comments count card; 'comments deleted' warning row
        MessageSquarePlus = 0xF3D0, // message-square-plus: 'new ticket' button
        Mic = 0xF3D2, // mic: dubbing note card
        Minimize = 0xF3DA, // minimize: player: leave full screen
        Minus = 0xF3DC, // minus: window minimize caption button
        Monitor = 0xF3DF, // monitor: 'movie type' filter field
        MonitorPlay = 0xF3E5, // monitor-play: external player program choice
        Moon = 0xF3EB, // moon: theme switch while the light theme is on
        Music = 0xF403, // music: player audio-track menu
        Pause = 0xF438, // pause: pause download / pause all
        Pencil = 0xF43D, // pencil: edit list
        PlayCircle = 0xF458, // play-circle: the title page's play-online button
        Plus = 0xF45E, // plus: add
        Refresh = 0xF480, // refresh-cw: retry buttons; 'check payment status'
        Reply = 0xF48A, // reply: comment reply
        RotateCcw = 0xF491, // rotate-ccw: player: 10 s back
        RotateCw = 0xF492, // rotate-cw: player: 10 s forward; ALSO 'resume download'/'resume all'
        Search = 0xF4AD, // search: search field, history rows, option filter, advanced-search header/button
        Send = 0xF4B2, // send: send comment/reply; support link on the sign-in page
        Settings = 0xF4B9, // settings: settings nav item
        Settings2 = 0xF4BA, // settings-2: download-settings toggle
        SkipForward = 0xF4D7, // skip-forward: next episode (player bar and countdown)
        SlidersHorizontal = 0xF4DC, // sliders-horizontal: advanced-search (filter) button; sort field
        Sparkles = 0xF4E8, // sparkles: 'special offer' plan badge
        Square = 0xF4F2, // square: window maximize caption button
        Star = 0xF500, // star: IMDb-rating filter field (outline)
        StarOff = 0xF502, // star-off: 'ratings lost' warning row
        Subtitles = 0xF50E, // subtitles: player subtitle menu
        Sun = 0xF50F, // sun: theme switch while the dark theme is on
        ThumbsDown = 0xF537, // thumbs-down: comment dislike
        ThumbsUp = 0xF538, // thumbs-up: comment like
        Ticket = 0xF539, // ticket: tickets count card; 'tickets deleted' warning row
        Trash = 0xF546, // trash-2: delete/remove/clear actions
        Tv = 0xF550, // tv: series nav item
        User = 0xF564, // user: account chip when not VIP
        Video = 0xF57E, // video: quality note card
        Volume = 0xF585, // volume-2: player volume (unmuted); dub/sub filter field; reel sound
        VolumeX = 0xF586, // volume-x: player muted; reel muted
        Close = 0xF59E, // x: close/remove everywhere (caption close, dialogs, chips, history rows)
    };
    Q_ENUM(Glyph)
};

// The text of one glyph, for C++ views and tests.
inline QString glyphText(int codePoint)
{
    const char32_t c = char32_t(codePoint);
    return QString::fromUcs4(&c, 1);
}

} // namespace velmora
