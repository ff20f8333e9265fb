// Time from a click to the treemap drawn, in headless Chromium against `ovelle --serve`: the
// map of the scanned root (a click on the "Treemap" tab with the root selected) and the map of
// a directory of 100,000 files (a click on its row with the treemap showing). Nothing is loaded
// for either map before its click. Several builds can be compared side by side, round by round.
//
//   node bench/treemap_bench.mjs [--files N] [--rounds N] [--tree FOLDER] [--bin OVELLE]...
//                                [--viewport 1280x800]
//
// Without --tree a temporary folder is made: "flat" with N files of varied lengths, and one
// large file beside it, so that the root's map is too coarse to load flat's files on its own
// (all sparse: nothing is written). With --tree, e.g. a tree made by mktree.py, only the root's
// map is timed, unless that tree has a folder "flat" too. After the root's map, the window is
// made narrower and the time to the map redrawn at the new width is taken: a resize redraw, and
// the time to the map on screen at the new width (stretched until the new layout is drawn); the
// redraw is also timed from the page's resize event, leaving out the browser's own resize.
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, truncateSync } from 'node:fs'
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
    viewport: { type: 'string', default: '1280x800' },
  },
})
const fileCount = Number(options.files)
const rounds = Number(options.rounds)
const [viewWidth, viewHeight] = options.viewport.split('x').map(Number)

function makeTree() {
  const root = mkdtempSync(path.join(tmpdir(), 'ovelle-treemap-bench-'))
  const flat = path.join(root, 'flat')
  mkdirSync(flat)
  let flatSize = 0
  for (let index = 0; index < fileCount; index++) {
    const file = path.join(flat, `file-${index}.bin`)
    closeSync(openSync(file, 'w'))
    const length = (index * 7919) % 1000000
    truncateSync(file, length)
    flatSize += length
  }
  // flat is then well under 1% of the root.
  const big = path.join(root, 'big.bin')
  closeSync(openSync(big, 'w'))
  truncateSync(big, flatSize * 200)
  return root
}

/**
 * Measured inside the page: from the next click to the frame after the treemap of `folder` was
 * first drawn, and to the frame after its loading ended; with the layout and drawing times the
 * canvas reports and the directory listings asked for meanwhile.
 */
function timeNextClick(page, folder) {
  return page.evaluate(
    (folder) =>
      new Promise((resolve) => {
        let clickedAt
        let first
        document.addEventListener('click', () => (clickedAt = performance.now()), { capture: true, once: true })
        const listings = () =>
          performance
            .getEntriesByType('resource')
            .filter((entry) => entry.startTime >= clickedAt && /\/ipc\/(query_new_dir_object|query_dir_levels|treemap_layout)/.test(entry.name))
        const poll = () => {
          const canvas = document.querySelector('section[aria-label="Treemap"] canvas')
          const drawn = clickedAt !== undefined && canvas?.dataset.root === folder && Number(canvas.dataset.tiles) > 0
          if (drawn && first === undefined) {
            first = { ms: performance.now() - clickedAt, layoutMs: Number(canvas.dataset.layoutMs ?? 0), drawMs: Number(canvas.dataset.drawMs), tiles: Number(canvas.dataset.tiles) }
          }
          const loading = document.querySelector('[aria-label="Loading treemap"]')
          if (first !== undefined && !loading) {
            requestAnimationFrame(() => {
              const now = performance.now()
              // The page's own share: before the map's request left, and from its answer's last
              // byte to this frame; the rest is the backend's and the transfer's.
              const map = listings().filter((entry) => entry.name.includes('/ipc/treemap_layout')).pop()
              const beforeMs = map ? map.startTime - clickedAt : 0
              const afterMs = map ? now - map.responseEnd : 0
              resolve({ ...first, completeMs: now - clickedAt, completeTiles: Number(canvas.dataset.tiles), requests: listings().length, beforeMs, afterMs })
            })
            return
          }
          requestAnimationFrame(poll)
        }
        requestAnimationFrame(poll)
      }),
    folder,
  )
}

/**
 * Measured inside the page: from just before the window is resized to the frame after the
 * treemap is drawn again at another width. `resize` makes the window narrower from outside.
 */
async function timeResize(page, resize) {
  const drawn = page.evaluate(
    () =>
      new Promise((resolve) => {
        const canvas = document.querySelector('section[aria-label="Treemap"] canvas')
        const width = canvas.width
        const shownWidth = canvas.style.width
        const started = performance.now()
        // The page's own part starts when it is told of the new size: before that the time is
        // the browser's and the driver's, which the page cannot shorten.
        let resizedAt
        window.addEventListener('resize', () => (resizedAt = performance.now()), { once: true })
        let scaledMs
        const poll = () => {
          // The map on screen follows the window first (stretched, where the page does so), then
          // is drawn again from its new layout.
          if (scaledMs === undefined && canvas.style.width !== shownWidth) scaledMs = performance.now() - started
          if (canvas.width !== width && !document.querySelector('[aria-label="Loading treemap"]')) {
            requestAnimationFrame(() => {
              const now = performance.now()
              const from = resizedAt ?? started
              const map = performance
                .getEntriesByType('resource')
                .filter((entry) => entry.startTime >= from && entry.name.includes('/ipc/treemap_layout'))
                .pop()
              const beforeMs = map ? map.startTime - from : 0
              const afterMs = map ? now - map.responseEnd : 0
              resolve({ ms: now - started, scaledMs: scaledMs ?? now - started, pageMs: now - from, beforeMs, afterMs, tiles: Number(canvas.dataset.tiles) })
            })
            return
          }
          requestAnimationFrame(poll)
        }
        requestAnimationFrame(poll)
      }),
  )
  await resize()
  return drawn
}

const ownTree = !options.tree
const tree = options.tree ? path.resolve(options.tree) : makeTree()
const builds = binaries(options.bin)
const browser = await launchBrowser()
const samples = new Map(builds.map((bin) => [bin, { root: [], flat: [], processor: [], resize: [] }]))

async function round(bin) {
  const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-treemap-bench-data-'))
  const { url, child } = await startServer(bin, dataHome)
  const page = await browser.newPage({ viewport: { width: viewWidth, height: viewHeight } })
  try {
    const mine = samples.get(bin)
    await page.goto(url)
    await scanFolder(page, tree)
    // At this width the treemap is a tab beside the details: nothing is drawn before its click.
    const rootRow = page.locator('[role="row"][aria-level="1"]')
    await rootRow.click()
    await page.locator('[role="row"][aria-level="2"]').first().waitFor()
    const rootDrawn = timeNextClick(page, tree)
    await page.getByRole('tab', { name: 'Treemap' }).click()
    mine.root.push(await rootDrawn)
    // The window made a little narrower, then back; both redraws are counted.
    mine.resize.push(await timeResize(page, () => page.setViewportSize({ width: viewWidth - 160, height: viewHeight })))
    mine.resize.push(await timeResize(page, () => page.setViewportSize({ width: viewWidth, height: viewHeight })))

    const flatRow = page.getByRole('row', { name: 'flat', exact: true })
    if ((await flatRow.count()) > 0) {
      const flatDrawn = timeNextClick(page, path.join(tree, 'flat'))
      const before = processorMs(child.pid)
      await flatRow.click()
      mine.flat.push(await flatDrawn)
      const after = processorMs(child.pid)
      mine.processor.push({ server: after.server - before.server, browser: after.browser - before.browser })
    }
  } finally {
    await page.close()
    await stopServer(child)
    rmSync(dataHome, { recursive: true, force: true })
  }
}

const report = (label, list) => {
  if (list.length === 0) return
  const pick = (key) => median(list.map((s) => s[key]))
  console.log(`  ${label}`)
  console.log(`    click to first map, median   ${pick('ms').toFixed(0)} ms  (rounds: ${list.map((s) => s.ms.toFixed(0)).join(', ')})`)
  console.log(`      of which layout ${pick('layoutMs').toFixed(1)} ms, drawing ${pick('drawMs').toFixed(1)} ms, ${pick('tiles')} tiles`)
  console.log(`    the page's own: click to the map's request ${pick('beforeMs').toFixed(1)} ms, its answer's last byte to the frame ${pick('afterMs').toFixed(0)} ms`)
  console.log(`    click to all levels drawn    ${pick('completeMs').toFixed(0)} ms  (rounds: ${list.map((s) => s.completeMs.toFixed(0)).join(', ')}), ${pick('completeTiles')} tiles, ${pick('requests')} listing requests`)
}

try {
  // Builds take turns, so that whatever else loads the machine weighs on each alike.
  for (let index = 0; index < rounds; index++) for (const bin of builds) await round(bin)
  console.log(`load average at the end: ${loadavg().map((l) => l.toFixed(1)).join(' ')} on a machine shared with other work`)
  for (const bin of builds) {
    const mine = samples.get(bin)
    console.log(bin)
    report(`root of ${tree}`, mine.root)
    report('"flat" (one directory of many files)', mine.flat)
    if (mine.resize.length > 0) {
      const ms = mine.resize.map((r) => r.ms)
      const scaled = mine.resize.map((r) => r.scaledMs)
      console.log(`  resize of the root's map to the frame redrawn, median ${median(ms).toFixed(0)} ms  (all: ${ms.map((m) => m.toFixed(0)).join(', ')})`)
      console.log(`    to the map on screen at the new size, median ${median(scaled).toFixed(0)} ms  (all: ${scaled.map((m) => m.toFixed(0)).join(', ')})`)
      const page = mine.resize.map((r) => r.pageMs)
      console.log(`    from the page's resize event to the frame redrawn, median ${median(page).toFixed(0)} ms  (all: ${page.map((m) => m.toFixed(0)).join(', ')})`)
      const pick = (key) => median(mine.resize.map((r) => r[key]))
      console.log(`    the page's own: resize event to the map's request ${pick('beforeMs').toFixed(1)} ms, its answer's last byte to the frame ${pick('afterMs').toFixed(0)} ms`)
    }
    if (mine.processor.length > 0) {
      console.log(`    processor time for "flat"    ovelle ${median(mine.processor.map((p) => p.server))} ms + Chromium ${median(mine.processor.map((p) => p.browser))} ms`)
    }
  }
} finally {
  await browser.close()
  if (ownTree) rmSync(tree, { recursive: true, force: true })
}
