// Time from a click on a directory of 100,000 files to its rows drawn in the explorer, in
// headless Chromium against `ovelle --serve`, the bytes of the listing answers, the page's
// JavaScript heap once they are drawn, and how many row elements scrolling leaves in the page.
//
//   node bench/open_directory_bench.mjs [--files N] [--rounds N] [--tree FOLDER] [--bin OVELLE]...
//     [--compare [--changed-only]]
//
// Without --tree a temporary folder is made: one subfolder "flat" with N files of varied
// lengths (sparse, so nothing is written). Each round scans the folder afresh from the home
// page, opens the root, then clicks "flat" and waits for its first row to be painted. Several
// builds can be compared side by side, round by round.
//
// With --compare each build first saves a snapshot of the folder; then one file in a thousand of
// "flat" grows, as many are deleted and as many are new, and every round's scan is compared with
// that snapshot (put back as it was at the end). With --changed-only, "Changed only" is switched
// on before the click.
import { closeSync, cpSync, mkdirSync, mkdtempSync, openSync, rmSync, statSync, truncateSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { parseArgs } from 'node:util'
import { binaries, launchBrowser, median, processorMs, scanFolder, startServer, stopServer } from './page_bench_common.mjs'

const { values: options } = parseArgs({
  options: {
    files: { type: 'string', default: '100000' },
    rounds: { type: 'string', default: '5' },
    tree: { type: 'string' },
    bin: { type: 'string', multiple: true },
    compare: { type: 'boolean', default: false },
    'changed-only': { type: 'boolean', default: false },
  },
})
const fileCount = Number(options.files)
const rounds = Number(options.rounds)

function makeTree() {
  const root = mkdtempSync(path.join(tmpdir(), 'ovelle-open-bench-'))
  const flat = path.join(root, 'flat')
  mkdirSync(flat)
  for (let index = 0; index < fileCount; index++) {
    const file = path.join(flat, `file-${index}.bin`)
    closeSync(openSync(file, 'w'))
    truncateSync(file, (index * 7919) % 1000000)
  }
  return root
}

const ownTree = !options.tree
const tree = options.tree ? path.resolve(options.tree) : makeTree()
const builds = binaries(options.bin)
const browser = await launchBrowser()
const results = new Map(builds.map((bin) => [bin, { clicks: [], processor: [], answers: [], heaps: [], rowElements: 0, rowsShown: 0 }]))
// With --compare: each build's data folder holding its snapshot of the folder, copied for every round.
const savedHomes = new Map()

/** Saves a snapshot of the tree with each build, in a data folder of its own. */
async function saveSnapshots() {
  for (const bin of builds) {
    const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-open-bench-saved-'))
    const { url, child } = await startServer(bin, dataHome)
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    try {
      await page.goto(url)
      await scanFolder(page, tree, { save: true })
    } finally {
      await page.close()
      await stopServer(child)
    }
    savedHomes.set(bin, dataHome)
  }
}

/** One file in a thousand of "flat" grown, as many deleted, as many new; answers how to put it back. */
function changeFlat() {
  const flat = path.join(tree, 'flat')
  const grown = []
  const deleted = []
  const added = []
  for (let index = 0; index < fileCount; index += 1000) {
    const file = path.join(flat, `file-${index}.bin`)
    grown.push([file, statSync(file).size])
    truncateSync(file, statSync(file).size + 4096)
    const gone = path.join(flat, `file-${index + 1}.bin`)
    deleted.push([gone, statSync(gone).size])
    rmSync(gone)
    const fresh = path.join(flat, `new-${index}.bin`)
    closeSync(openSync(fresh, 'w'))
    truncateSync(fresh, 8192)
    added.push(fresh)
  }
  return () => {
    for (const [file, size] of grown) truncateSync(file, size)
    for (const [file, size] of deleted) closeSync(openSync(file, 'w')), truncateSync(file, size)
    for (const file of added) rmSync(file)
  }
}

async function round(bin) {
  const mine = results.get(bin)
  const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-open-bench-data-'))
  if (savedHomes.has(bin)) cpSync(savedHomes.get(bin), dataHome, { recursive: true })
  const { url, child } = await startServer(bin, dataHome)
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  try {
    await page.goto(url)
    const row = (name) => page.getByRole('row', { name, exact: true })
    if (options.compare) await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
    await scanFolder(page, tree, { compare: options.compare })
    if (options['changed-only']) await page.getByRole('switch', { name: 'Changed only' }).click()
    await page.locator('[role="row"][aria-level="1"]').click()
    await row('flat').waitFor()

    // Measured inside the page: from the click event to the frame after the first child row appeared.
    const drawn = page.evaluate(
      () =>
        new Promise((resolve) => {
          let clickedAt
          document.addEventListener('click', () => (clickedAt = performance.now()), { capture: true, once: true })
          const waitForRows = () => {
            if (clickedAt !== undefined && document.querySelector('[role="row"][aria-level="3"]')) {
              requestAnimationFrame(() => resolve(performance.now() - clickedAt))
              return
            }
            requestAnimationFrame(waitForRows)
          }
          requestAnimationFrame(waitForRows)
        }),
    )
    const before = processorMs(child.pid)
    await row('flat').click()
    mine.clicks.push(await drawn)
    const after = processorMs(child.pid)
    mine.processor.push({ server: after.server - before.server, browser: after.browser - before.browser })
    // The listing of "flat": one whole answer, or (a paged folder) its first page.
    mine.answers.push(
      await page.evaluate(() => {
        const entry = performance
          .getEntriesByType('resource')
          .filter((e) => e.name.includes('query_new_dir_object') || e.name.includes('list_page'))
          .at(-1)
        return { ms: entry.responseEnd - entry.startTime, bytes: entry.encodedBodySize }
      }),
    )
    // What the page holds once the rows are drawn, after a collection.
    const cdp = await page.context().newCDPSession(page)
    await cdp.send('HeapProfiler.collectGarbage')
    await cdp.send('Performance.enable')
    const { metrics } = await cdp.send('Performance.getMetrics')
    mine.heaps.push(metrics.find((m) => m.name === 'JSHeapUsedSize').value)
    await cdp.detach()

    // Scroll through the whole list and count the row elements the page holds on the way.
    const list = page.locator('[role="treegrid"] [role="rowgroup"]')
    for (const fraction of [0, 0.25, 0.5, 0.75, 1]) {
      await list.evaluate((element, at) => (element.scrollTop = at * element.scrollHeight), fraction)
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))))
      mine.rowElements = Math.max(mine.rowElements, await page.locator('[role="row"][aria-level]').count())
    }
    await list.evaluate((element) => (element.scrollTop = 0))
    mine.rowsShown = await page.locator('[role="treegrid"] [role="rowgroup"] > div').evaluate((list) => list.offsetHeight / 20)
  } finally {
    await page.close()
    await stopServer(child)
    rmSync(dataHome, { recursive: true, force: true })
  }
}

let putBack = () => {}
try {
  if (options.compare) {
    await saveSnapshots()
    putBack = changeFlat()
  }
  // Builds take turns, so that whatever else loads the machine weighs on each alike.
  for (let index = 0; index < rounds; index++) for (const bin of builds) await round(bin)
  console.log(`load average at the end: ${loadavg().map((l) => l.toFixed(1)).join(' ')} on a machine shared with other work`)
  for (const bin of builds) {
    const { clicks, processor, answers, heaps, rowElements, rowsShown } = results.get(bin)
    const serverMs = median(processor.map((p) => p.server))
    const browserMs = median(processor.map((p) => p.browser))
    console.log(bin)
    console.log(`  rows in the opened list       ${rowsShown}`)
    console.log(`  click to rows drawn, median   ${median(clicks).toFixed(0)} ms  (rounds: ${clicks.map((ms) => ms.toFixed(0)).join(', ')})`)
    console.log(`    of which fetching the answer ${median(answers.map((a) => a.ms)).toFixed(0)} ms, ${(answers[0].bytes / 1e6).toFixed(1)} MB`)
    console.log(`  page heap after drawing       ${(median(heaps) / 1e6).toFixed(0)} MB (median)`)
    console.log(`  processor time, median       ovelle ${serverMs} ms + Chromium ${browserMs} ms = ${serverMs + browserMs} ms`)
    console.log(`  row elements while scrolling  at most ${rowElements}`)
  }
} finally {
  await browser.close()
  putBack()
  for (const home of savedHomes.values()) rmSync(home, { recursive: true, force: true })
  if (ownTree) rmSync(tree, { recursive: true, force: true })
}
