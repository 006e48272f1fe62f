// The page's own texts, one block a language, keyed by its code; the first is the page's own
// language, and the page's list of languages is made of the blocks. The program's texts on the
// canvas are the program's and stay as they are. index.html names them: data-text for an
// element's text, data-label for its accessible name, data-tip for its tooltip; legendNames
// names the elements of web/layout.js's LEGEND.
(function (root) {
  'use strict';

  const TEXTS = {
    uk: {
      languageName: 'Українська',
      title: "Канал: регулювання рівня води за нижнім б'єфом",
      screen: 'Екран демонстрації',
      controls: 'Керування',
      pause: 'Пауза',
      pauseTip: 'Пауза (клавіша Pause)',
      resumeTip: 'Продовжити (клавіша Pause)',
      step: 'Крок',
      stepTip: 'На паузі: до наступного кадру (пробіл або →)',
      stepBack: 'Крок назад',
      stepBackShort: 'Назад',
      stepBackTip: 'На паузі: до попереднього кадру (←)',
      seekBar: 'Хід демонстрації',
      seekTip: 'Перейти до миті; позначки — кроки регулювання (Page Up, Page Down, Home)',
      seekAt: (clock, pass, of) => `${clock} с · прохід ${pass}${of ? ` з ${of}` : ''}`,
      passMark: (n) => `Прохід ${n}`,
      link: 'Посилання на цю мить',
      linkShort: 'Посилання',
      linkTip: 'Копіює адресу, що відкриває сторінку на паузі саме на цьому кадрі',
      linkField: 'Посилання на цю мить, щоб скопіювати вручну',
      linkCopied: 'Посилання скопійовано.',
      linkByHand: 'Буфер обміну недоступний: скопіюйте посилання з поля.',
      linkNone: 'Посилання дає лише мить демонстрації.',
      anotherQ: 'Інше Q',
      anotherQStart: 'Почати',
      anotherQTip: 'Одразу почати нову демонстрацію з цим Q',
      badQ: (typed) => `«${typed}» — не число: введіть Q, наприклад 20 або 26,5.`,
      compare: 'Порівняти Q',
      compareStart: 'Порівняти',
      compareTip: 'Дві або три демонстрації поруч, на одному годиннику: наприклад 20, 26, 28',
      badCompare: (typed) => `«${typed}» — не два і не три числа: введіть, наприклад, ` +
        '20, 26, 28 (дробові — з крапкою).',
      compareTitle: (qs) => `Порівняння Q = ${qs.join(' · ')}`,
      compareRun: (n, q) => `${n}. Q = ${q}`,
      comparison: 'Порівняння демонстрацій',
      compareScroll: 'Інші малюнки — нижче: прокрутіть.',
      helpCompare: 'Демонстрації йдуть на одному годиннику; кожна керується тими самими ' +
        'кнопками. Pause, P або пропуск — пауза; під час паузи пропуск або → — кадр уперед ' +
        'будь-якої з демонстрацій, ← — кадр назад, Page Up і Page Down — попередній і ' +
        'наступний крок регулювання будь-якої з них, Home — початок проходу першої.',
      refused: (names) => `Адреса має хибні значення (${names}), їх не взято.`,
      picture: 'Зберегти малюнок',
      pictureShort: 'Зберегти',
      pictureTip: 'Зберегти малюнок 640 × 480 як PNG (клавіша Print Screen)',
      speed: 'Швидкість',
      restart: 'Почати знову',
      restartShort: 'Заново',
      more: 'Меню',
      again: 'Почати знову',
      legend: 'Легенда',
      legendTip: 'Назви елементів схеми на малюнку, поки на ньому схема',
      keyboard: 'Клавіші на екрані',
      keyboardShort: 'Клавіші',
      fullscreen: 'На весь екран',
      fullscreenShort: 'Весь екран',
      fullscreenTip: 'Малюнок і підпис на весь екран (Alt+Enter); Esc — назад',
      languageLabel: 'Мова сторінки',
      keypad: 'Клавіші програми',
      backspace: 'Backspace',
      anyKey: 'Будь-яка клавіша',
      help: 'Будь-яка клавіша закриває титульний екран і діє вже в меню: Enter — демонстрація, ' +
        'Esc — вихід; введіть Q (наприклад, 20) і Enter; будь-яка клавіша — кінець після ' +
        'проходу. Pause — пауза; на паузі пробіл або → — кадр уперед, ← — кадр назад, ' +
        'Page Up і Page Down — попередній і наступний крок регулювання, Home — початок ' +
        'проходу; Alt+Enter — на весь екран.',
      helpTouch: 'Клавіші програми — під малюнком; дотик до малюнка — будь-яка клавіша. ' +
        'Введіть Q (наприклад, 20) і Enter; будь-яка клавіша — кінець після проходу. ' +
        'На паузі «Крок» показує наступну зміну малюнка.',
      focusHint: 'Щоб вводити з клавіатури, клацніть на малюнок або перейдіть до нього ' +
        'клавішею Tab',
      // What the title screen, the menu and the prompt write on the picture, for the screen
      // reader (the picture's accessible description).
      screenTexts: {
        title: 'Варіант N16, на тему: «Графічне відображення схеми регулювання рівня води в ' +
          'каналі за нижнім б\'єфом». Виконав студент I курсу гр. ЛМРН-12 ЕДШ і ЖЗЧ ' +
          'Тевлюга Д. Ж.',
        menu: 'ENTER — демонстрація роботи схеми регулювання рівня води в каналі за нижнім ' +
          'б\'єфом. ESC — вихід.',
        prompt: 'Введіть Q в межах від 0 до 30. Від 0 до 25 — мала витрата (min), від 25 до ' +
          '27 — нормальна, від 27 до 30 — велика (max).',
      },
      scenes: {
        loading: 'завантаження',
        title: 'титульний екран',
        menu: 'меню',
        prompt: 'введення витрати Q',
        demonstration: 'демонстрація',
        ended: 'програму завершено',
      },
      endedTitle: 'Програму завершено',
      paused: 'Пауза',
      loading: 'Завантаження…',
      ended: 'Програму завершено.',
      endedWith: (status) => `Програму завершено з кодом ${status}.`,
      failed: (what) => `Програма не змогла працювати: ${what}`,
      programBlocked: (file, why) => `сервер не дав файл програми ${file} (${why}). ` +
        'У рамці з sandbox без allow-same-origin сервер має надсилати для нього заголовок ' +
        'Access-Control-Allow-Origin.',
      savedAs: (name) => `Малюнок збережено: ${name}`,
      fileTitle: 'Сторінку відкрито з диска',
      fileText: 'Браузери запускають WebAssembly лише зі сторінок, які віддає веб-сервер (HTTP). ' +
        'Усю сторінку в одному файлі, canal.html поруч із цією, можна відкривати й з диска:',
      fileLink: 'Відкрити canal.html',
      fileServe: 'Або виконайте в теці проєкту цю команду й відкрийте http://localhost:8000/:',
      fileFallback: 'чи, без Node.js, цю:',
      about: 'Про програму',
      close: 'Закрити',
      aboutProgram: 'Канал — навчальна анімація з курсу автоматичного регулювання ' +
        'гідротехнічних споруд, відтворена піксель у піксель і мілісекунда в мілісекунду; ' +
        'вільна програма проєкту canal.',
      aboutFonts: 'Шрифти взято з пакетів Debian: 8 × 8 і 8 × 16 — FullCyrSlav-VGA8 і VGA16 ' +
        'з console-setup-linux, готичний шрифт заголовка — gothiceng з hershey-fonts-data. ' +
        'Дані шрифтів Hershey поширюються з такою подякою:',
      legendNames: {
        upperReach: "Верхній б'єф",
        middleReach: "Середній б'єф",
        lowerReach: "Нижній б'єф",
        gate1: 'Затвор 1',
        gate2: 'Затвор 2',
        regulator1: 'Регулятор 1',
        regulator2: 'Регулятор 2',
        sensor1: 'Датчик рівня 1',
        sensor2: 'Датчик рівня 2',
        signalLine1: 'Лінія сигналу 1',
        signalLine2: 'Лінія сигналу 2',
        water: 'Вода',
        ground: 'Ґрунт (дно каналу)',
      },
    },
    en: {
      languageName: 'English',
      title: 'Canal: water level regulation by the downstream level',
      screen: 'Demonstration screen',
      controls: 'Controls',
      pause: 'Pause',
      pauseTip: 'Pause (the Pause key)',
      resumeTip: 'Resume (the Pause key)',
      step: 'Step',
      stepTip: 'While paused: on to the next frame (Space or →)',
      stepBack: 'Step back',
      stepBackShort: 'Back',
      stepBackTip: 'While paused: back to the previous frame (←)',
      seekBar: 'Demonstration timeline',
      seekTip: 'Go to a moment; the marks are the regulation steps (Page Up, Page Down, Home)',
      seekAt: (clock, pass, of) => `${clock} s · pass ${pass}${of ? ` of ${of}` : ''}`,
      passMark: (n) => `Pass ${n}`,
      link: 'Link to this moment',
      linkShort: 'Link',
      linkTip: 'Copies an address that opens the page paused on this very frame',
      linkField: 'Link to this moment, to copy by hand',
      linkCopied: 'Link copied.',
      linkByHand: 'The clipboard is not available: copy the link from the field.',
      linkNone: 'A link names a moment of a demonstration only.',
      anotherQ: 'Another Q',
      anotherQStart: 'Start',
      anotherQTip: 'Start a new demonstration with this Q at once',
      badQ: (typed) => `"${typed}" is not a number: type Q, for example 20 or 26.5.`,
      compare: 'Compare Q',
      compareStart: 'Compare',
      compareTip: 'Two or three demonstrations side by side, on one clock: for example 20, 26, 28',
      badCompare: (typed) => `"${typed}" is not two or three numbers: type, for example, ` +
        '20, 26, 28.',
      compareTitle: (qs) => `Compare Q = ${qs.join(' · ')}`,
      compareRun: (n, q) => `${n}. Q = ${q}`,
      comparison: 'Comparison of demonstrations',
      compareScroll: 'The other pictures are below: scroll.',
      helpCompare: 'The demonstrations run on one clock, and every control moves them all. ' +
        'Pause, P or Space pauses; while paused, Space or → is a frame on of any of them, ' +
        '← a frame back, Page Up and Page Down the previous and the next regulation step ' +
        'of any of them, Home the start of the first one\'s pass.',
      refused: (names) => `The address has values the page cannot take (${names}); left out.`,
      picture: 'Save picture',
      pictureShort: 'Save',
      pictureTip: 'Save the 640 × 480 picture as a PNG (the Print Screen key)',
      speed: 'Speed',
      restart: 'Restart',
      restartShort: 'Restart',
      more: 'Menu',
      again: 'Start again',
      legend: 'Legend',
      legendTip: "The names of the scheme's elements on the picture, while it shows the scheme",
      keyboard: 'On-screen keys',
      keyboardShort: 'Keys',
      fullscreen: 'Full screen',
      fullscreenShort: 'Full screen',
      fullscreenTip: 'The picture and its caption on the whole screen (Alt+Enter); Esc to leave',
      languageLabel: 'Page language',
      keypad: 'Keys of the program',
      backspace: 'Backspace',
      anyKey: 'Any key',
      help: 'Any key leaves the title screen and counts in the menu: Enter starts the ' +
        'demonstration, Esc leaves; type Q (for example 20) and Enter; any key ends it after ' +
        'the pass. Pause pauses; while paused, Space or → is a frame on, ← a frame back, ' +
        'Page Up and Page Down the previous and the next regulation step, Home the start of ' +
        'the pass; Alt+Enter is full screen.',
      helpTouch: "The program's keys are below the picture; a tap on the picture is any key. " +
        'Type Q (for example 20) and Enter; any key ends the demonstration after the pass. ' +
        'While paused, Step shows the next change of the picture.',
      focusHint: 'To type, click the picture or Tab to it',
      screenTexts: {
        title: 'Variant No. 16, on the topic “A graphic display of the scheme that regulates ' +
          'the water level in a canal by the downstream level”. By a first-year student of ' +
          'group ЛМРН-12 ЕДШ і ЖЗЧ, D. Zh. Tevliuha.',
        menu: 'ENTER: the demonstration of the scheme that regulates the water level in a ' +
          'canal by the downstream level. ESC: leave.',
        prompt: 'Type Q between 0 and 30. From 0 to 25: low flow (min); from 25 to 27: ' +
          'normal; from 27 to 30: high (max).',
      },
      scenes: {
        loading: 'loading',
        title: 'title screen',
        menu: 'menu',
        prompt: 'typing the flow rate Q',
        demonstration: 'demonstration',
        ended: 'the program has ended',
      },
      endedTitle: 'The program has ended',
      paused: 'Paused',
      loading: 'Loading…',
      ended: 'The program has ended.',
      endedWith: (status) => `The program has ended with status ${status}.`,
      failed: (what) => `The program could not run: ${what}`,
      programBlocked: (file, why) => `the server did not give the program's file ${file} ` +
        `(${why}). In a frame sandboxed without allow-same-origin the server must send ` +
        'Access-Control-Allow-Origin for it.',
      savedAs: (name) => `Picture saved: ${name}`,
      fileTitle: 'The page was opened from the disk',
      fileText: 'Browsers run WebAssembly only on pages that a web server gives them (HTTP). ' +
        'The whole page in one file, canal.html beside this one, works opened from the disk:',
      fileLink: 'Open canal.html',
      fileServe: "Or run this command in the project's folder and open http://localhost:8000/:",
      fileFallback: 'or, without Node.js, this one:',
      about: 'About',
      close: 'Close',
      aboutProgram: 'Canal is a teaching animation from a course on the automatic control ' +
        'of hydraulic structures, re-created pixel for pixel and millisecond for millisecond; ' +
        'free software of the canal project.',
      aboutFonts: "The fonts come from Debian's packages: the 8 × 8 and 8 × 16 fonts are " +
        'FullCyrSlav-VGA8 and VGA16 from console-setup-linux, the Gothic title font is ' +
        'gothiceng from hershey-fonts-data. The Hershey font data comes with this ' +
        'acknowledgement:',
      legendNames: {
        upperReach: 'Upper reach',
        middleReach: 'Middle reach',
        lowerReach: 'Lower reach',
        gate1: 'Gate 1',
        gate2: 'Gate 2',
        regulator1: 'Regulator 1',
        regulator2: 'Regulator 2',
        sensor1: 'Level sensor 1',
        sensor2: 'Level sensor 2',
        signalLine1: 'Signal line 1',
        signalLine2: 'Signal line 2',
        water: 'Water',
        ground: 'Ground (canal bed)',
      },
    },
  };

  // The page's languages in the order of the table: their codes and their own names.
  function languages() {
    return Object.entries(TEXTS).map(([code, texts]) => ({ code, name: texts.languageName }));
  }

  // The language `asked` names (the page's ?lang=), when the table has it; else the first of
  // the browser's languages in order of preference (`preferred`, as navigator.languages: "en-GB"
  // is "en") that the table has; else the table's first.
  function languageOf(asked, preferred = []) {
    const had = (code) => Object.hasOwn(TEXTS, code ?? '');
    if (had(asked)) return asked;
    const browsers = (preferred ?? []).map((tag) => String(tag).split('-')[0].toLowerCase());
    return browsers.find(had) ?? Object.keys(TEXTS)[0];
  }

  const api = { TEXTS, languages, languageOf };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalTexts = api;
})(this);
