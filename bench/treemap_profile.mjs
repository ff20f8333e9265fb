// Where the time of one treemap answer goes, in headless Chromium against `ovelle --serve`:
// the backend (request to first byte), the transfer, JSON.parse and the copy into typed arrays,
// for the root of a tree and, if it has one, its folder "flat".
//
//   node bench/treemap_profile.mjs --tree FOLDER [--bin OVELLE] [--size 1240x700] [--rounds 5]
//                                  [--lean]
import { mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { parseArgs } from 'node:util'
import { binaries, launchBrowser, median, scanFolder, startServer, stopServer } from './page_bench_common.mjs'

const { values: options } = parseArgs({
  options: {
    tree: { type: 'string' },
    bin: { type: 'string', multiple: true },
    size: { type: 'string', default: '1240x700' },
    rounds: { type: 'string', default: '5' },
    lean: { type: 'boolean', default: false },
  },
})
const [width, height] = options.size.split('x').map(Number)
const tree = path.resolve(options.tree)
const browser = await launchBrowser()

function timeAnswer(page, args) {
  return page.evaluate(async (args) => {
    const token = sessionStorage.getItem('ovelle-token') ?? ''
    const started = performance.now()
    const response = await fetch('/ipc/treemap_layout', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Ovelle-Token': token },
      body: JSON.stringify(args),
    })
    const firstByte = performance.now()
    const text = await response.text()
    const received = performance.now()
    const answer = JSON.parse(text).ok
    const parsed = performance.now()
    // As the page copies the columns it paints from.
    let rects
    let parents
    if (answer.lean) {
      rects = new Int32Array(4 * answer.count)
      for (let at = 0; at < rects.length; at += 4) {
        rects[at] = answer.boxes[at]
        rects[at + 1] = answer.boxes[at + 1]
        rects[at + 2] = answer.boxes[at] + answer.boxes[at + 2]
        rects[at + 3] = answer.boxes[at + 1] + answer.boxes[at + 3]
      }
      parents = new Int32Array(answer.count)
      for (let run = 0, at = 0; run < answer.runs.length; at += answer.runs[run + 1], run += 2) parents.fill(answer.runs[run], at, at + answer.runs[run + 1])
    } else {
      rects = Int32Array.from(answer.rects)
      parents = Int32Array.from(answer.parents)
    }
    const copies = [rects, parents, Uint8Array.from(answer.kind), Uint8Array.from(answer.flags)]
    const copied = performance.now()
    let names = {}
    if (answer.lean) {
      const asked = performance.now()
      const named = await fetch('/ipc/treemap_names', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Ovelle-Token': token },
        body: JSON.stringify(args),
      }).then((r) => r.json())
      names = { names: performance.now() - asked, namesBytes: JSON.stringify(named).length }
    }
    return { backend: firstByte - started, transfer: received - firstByte, parse: parsed - received, copy: copied - parsed, bytes: text.length, tiles: answer.count, copies: copies.length, ...names }
  }, args)
}

try {
  for (const bin of binaries(options.bin)) {
    const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-treemap-profile-'))
    const { url, child } = await startServer(bin, dataHome)
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    try {
      await page.goto(url)
      await scanFolder(page, tree)
      console.log(bin)
      for (const [label, pathList] of [['root', []], ['flat', ['flat']]]) {
        const samples = []
        for (let round = 0; round < Number(options.rounds); round++) {
          try {
            samples.push(await timeAnswer(page, { pathList, width, height, ...(options.lean ? { lean: true } : {}) }))
          } catch {
            break
          }
        }
        if (samples.length === 0 || !samples[0].tiles) continue
        const pick = (key) => median(samples.map((s) => s[key])).toFixed(1)
        console.log(`  ${label}: ${samples[0].tiles} tiles, ${(samples[0].bytes / 1e6).toFixed(2)} MB; backend ${pick('backend')} ms, transfer ${pick('transfer')} ms, parse ${pick('parse')} ms, typed arrays ${pick('copy')} ms`)
        if (options.lean) console.log(`    then treemap_names: ${(samples[0].namesBytes / 1e6).toFixed(2)} MB in ${pick('names')} ms (asked, received and parsed)`)
      }
    } finally {
      await page.close()
      await stopServer(child)
      rmSync(dataHome, { recursive: true, force: true })
    }
  }
  console.log(`load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)
} finally {
  await browser.close()
}
